/*
 * Tests Rtf::read against files written by other programs and against inline RTF strings. fixture
 * loads a file from the VELMORA_RTF_DATA directory. formatOf returns the character format inside
 * the first match of a text, and blockOf returns the block of that match. Three parameterised
 * suites cover corpus files, short text cases and broken inputs, each named from a case field. The
 * remaining tests check format scope, lists, code page messages, notes and symbol fonts.
 */
#include "RtfTestUtil.h"

#include <QFile>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_RTF_DATA "/") + QString::fromLatin1(name));
    // EXPECT lets the test go on after a failed open; readAll on an unopened file gives an empty
    // array, so the later checks fail with it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The character format at the first occurrence of a text.
QTextCharFormat formatOf(QTextDocument &document, const QString &text)
{
    QTextCursor found = document.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    // QTextCursor::charFormat reports the character before the position, so the cursor moves one
    // past the start of the match. A match starting at 7 is read at 8, which gives the format of
    // its first character rather than the text before it.
    found.setPosition(found.selectionStart() + 1);
    return found.charFormat();
}

QTextBlock blockOf(QTextDocument &document, const QString &text)
{
    return document.find(text).block();
}

// The LibreOffice file must read with exact text and attributes. Alignments are masked with
// AlignHorizontal_Mask before comparing, which drops any vertical flags.
TEST(RtfFixtures, LibreOfficeDocumentReadsWithTextAndAttributes)
{
    QTextDocument d;
    Rtf::read(fixture("libreoffice-notes.rtf"), &d);
    const QString text = d.toPlainText();
    EXPECT_EQ(text,
              "Release checklist\n"
              "Plain, bold, italic, underlined and red text.\n"
              "Right aligned mono\n"
              "First bullet\nSecond bullet\n"
              "Languages: Привет мир, Καλημέρα, Grüße, 日本語, price 5 €");

    EXPECT_EQ(formatOf(d, "checklist").fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    EXPECT_EQ(formatOf(d, "checklist").fontPointSize(), 16);
    EXPECT_EQ(formatOf(d, "checklist").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(d, "bold").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(d, "Plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(d, "Plain").fontPointSize(), 11);
    EXPECT_TRUE(formatOf(d, "italic").fontItalic());
    EXPECT_TRUE(formatOf(d, "underlined").fontUnderline());
    // " and " lies between underlined and red, so this checks that underlining ends with its word.
    EXPECT_FALSE(formatOf(d, " and ").fontUnderline());
    EXPECT_EQ(formatOf(d, "red").foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatOf(d, "mono").fontFamilies().toStringList(), QStringList{"DejaVu Sans Mono"});

    EXPECT_EQ(blockOf(d, "checklist").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(blockOf(d, "mono").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(blockOf(d, "Plain").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QTextList *bullets = blockOf(d, "First bullet").textList();
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    // Both bullets must share one QTextList, and the paragraph after them must be outside it.
    EXPECT_EQ(blockOf(d, "Second bullet").textList(), bullets);
    EXPECT_EQ(blockOf(d, "Languages").textList(), nullptr);
}

TEST(RtfFixtures, AbiWordDocumentReadsWithTextAndAttributes)
{
    QTextDocument d;
    Rtf::read(fixture("abiword-notes.rtf"), &d);
    // Compared after trimmed(), so surrounding whitespace does not count here, unlike the
    // LibreOffice case.
    EXPECT_EQ(d.toPlainText().trimmed(),
              "Release checklist\n"
              "Plain, bold, italic, underlined and red text.\n"
              "Right aligned mono\n"
              "First bullet\nSecond bullet\n"
              "Languages: Привет мир, Καλημέρα, Grüße, 日本語, price 5 €");
    EXPECT_EQ(formatOf(d, "checklist").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(d, "checklist").fontPointSize(), 16);
    EXPECT_EQ(formatOf(d, "Plain").fontFamilies().toStringList(), QStringList{"DejaVu Sans"});
    EXPECT_EQ(formatOf(d, "Plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(d, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(d, "italic").fontItalic());
    EXPECT_TRUE(formatOf(d, "underlined").fontUnderline());
    EXPECT_EQ(formatOf(d, "red").foreground().color(), QColor(Qt::red));
    EXPECT_EQ(blockOf(d, "checklist").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(blockOf(d, "mono").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QTextList *bullets = blockOf(d, "First bullet").textList();
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(blockOf(d, "Second bullet").textList(), bullets);
    EXPECT_EQ(blockOf(d, "Languages").textList(), nullptr);
}

TEST(RtfFixtures, PandocDocumentReadsWithTextAndAttributes)
{
    QTextDocument d;
    Rtf::read(fixture("pandoc-notes.rtf"), &d);
    const QString text = d.toPlainText();
    // The Pandoc file is checked only at its start, in the middle and at its end.
    EXPECT_TRUE(text.startsWith("Release checklist\nPlain, bold, italic text.\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("First bullet")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Languages: Привет мир, Καλημέρα, Grüße, 日本語, price 5 €")) << text.toStdString();
    EXPECT_EQ(formatOf(d, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(d, "italic").fontItalic());
    EXPECT_EQ(formatOf(d, "Plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(d, "Plain").fontFamilies().toStringList(), QStringList{"Helvetica"});
}

// Files as word processors in other languages write them (see data/README).
struct CorpusCase
{
    const char *file;
    const char *text; // UTF-8, paragraphs joined by line feeds
};

class RtfCorpus : public ::testing::TestWithParam<CorpusCase>
{
};

TEST_P(RtfCorpus, ReadsTheTextAsWritten)
{
    QTextDocument d;
    Rtf::read(fixture(GetParam().file), &d);
    // Compared as std::string so that a failure prints the text as readable UTF-8.
    EXPECT_EQ(d.toPlainText().toStdString(), std::string(GetParam().text));
}

const CorpusCase corpusCases[] = {
    {"word-japanese-western-font.rtf", "Järvi “quoted” © 2004\n日本語 café\n日"},
    {"mac-japanese.rtf", "日本語のメモ © 2004…\nJärvi “quoted”"},
    {"mac-codepages.rtf", "Καλημέρα\nПривет мир\nŁódź\nIşık\nGrüße"},
    {"dos-codepages.rtf", "Ação e Operações\nQuébec «été»\n٢٠٠٤ ، ؟ £ ﺀﺑ\nØrsted Æble Å"},
    {"footnotes.rtf", "The estimate[1] holds, as the review found[2].\nSecond paragraph*\nLast line.\n"
                      "[1] Measured in March, see the log.\n[2] Review of 2004-05-03.\nSigned off.\n"
                      "* A note with its own mark."},
    {"upr.rtf", "Title: 日本語 end"},
    {"nested-table.rtf", "Outer A\tInner 1\tInner 2\t\nInner 3\tInner 4\t\n\t\nAfter"},
    {"symbol-font.rtf", "Angle α is 90°, so π/2 ≈ 1.57 → done\nInserted as symbols: Ω and ∑"},
};

// gtest test names take only letters, digits and underscores, so the file name is cut at its first
// dot and hyphens become underscores; word-japanese-western-font.rtf becomes
// word_japanese_western_font.
INSTANTIATE_TEST_SUITE_P(Files, RtfCorpus, ::testing::ValuesIn(corpusCases), [](const auto &p) {
    std::string name = p.param.file;
    name = name.substr(0, name.find('.'));
    for (char &c : name)
        if (c == '-')
            c = '_';
    return name;
});

TEST(RtfCorpusDetails, FontNamesInTheirOwnCodePageOrUnicode)
{
    QTextDocument word;
    Rtf::read(fixture("word-japanese-western-font.rtf"), &word);
    EXPECT_EQ(formatOf(word, "Järvi").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(formatOf(word, "日本").fontFamilies().toStringList(), QStringList{"ＭＳ 明朝"});
    QTextDocument upr;
    Rtf::read(fixture("upr.rtf"), &upr);
    EXPECT_EQ(formatOf(upr, "日本").fontFamilies().toStringList(), QStringList{"ＭＳ 明朝"});
}

// When text in a code page that cannot be read is present, a first paragraph names each such page,
// the text is decoded as Windows-1252 and keeps its own format.
TEST(RtfCorpusDetails, CodePagesNotReadAreNamedInTheText)
{
    QTextDocument d;
    Rtf::read(fixture("unknown-codepage.rtf"), &d);
    const QStringList lines = d.toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 4) << d.toPlainText().toStdString();
    EXPECT_EQ(lines[0], "Code pages 1361, 10004 could not be read: their text is shown as Windows-1252.");
    EXPECT_TRUE(lines[1].startsWith("Korean: ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Arabic: ")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "Grüße");
    EXPECT_EQ(formatOf(d, "Korean").fontFamilies().toStringList(), QStringList{"Gulim"}) << "the text keeps its format";

    // Plain ASCII reads the same in any code page: nothing to say then.
    EXPECT_EQ(readText("{\\rtf1\\ansi\\ansicpg1361 plain}"), "plain");
    // section takes everything before the first paragraph separator, which is the message
    // paragraph; the one high byte is enough to bring the message, while the plain ASCII case
    // above gets none.
    EXPECT_EQ(readText("{\\rtf1\\ansi\\ansicpg1361 \\'c7}").section(QChar::ParagraphSeparator, 0, 0),
              "Code page 1361 could not be read: its text is shown as Windows-1252.");

    // The first paragraph keeps its own format below the plain message.
    QTextDocument first;
    // The source's first paragraph is centred, in list 1 and bold. The message block put before it
    // must be left aligned, outside any list and not bold, while the centring, the list and the
    // bold stay on the item. That makes three blocks in all.
    Rtf::read("{\\rtf1\\ansi\\ansicpg1361\\qc\\ls1\\b \\'c7 item\\par\\pard next}", &first);
    ASSERT_EQ(first.blockCount(), 3);
    const QTextBlock message = first.firstBlock();
    EXPECT_EQ(message.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(message.textList(), nullptr);
    EXPECT_EQ(formatOf(first, "Code page").fontWeight(), QFont::Normal);
    EXPECT_EQ(message.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NE(message.next().textList(), nullptr);
    EXPECT_EQ(formatOf(first, "item").fontWeight(), QFont::Bold);
}

// Note text placed after the body keeps its own bold and 10 pt size. In the LibreOffice file, the
// note with its own * mark is also numbered [3].
TEST(RtfCorpusDetails, NotesFollowTheTextWithTheirFormat)
{
    QTextDocument d;
    Rtf::read(fixture("footnotes.rtf"), &d);
    EXPECT_EQ(formatOf(d, "March").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(d, "Measured").fontPointSize(), 10);
    EXPECT_EQ(blockOf(d, "Second paragraph").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(blockOf(d, "Last line").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft)
        << "a note leaves the paragraph it sits in as it was";
    EXPECT_EQ(blockOf(d, "own mark").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    QTextDocument lo;
    Rtf::read(fixture("libreoffice-footnotes.rtf"), &lo);
    const QString text = lo.toPlainText();
    EXPECT_TRUE(text.startsWith("The estimate[1] holds, as the review found[2].")) << text.toStdString();
    EXPECT_TRUE(text.contains("Second paragraph*[3]\nLast line.\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n[1] Measured in March, see the log.\n[2] Review of 2004-05-03.\nSigned off.\n"
                              "[3]* A note with its own mark."))
        << text.toStdString();
}

TEST(RtfCorpusDetails, SymbolTextTakesTheDocumentsFont)
{
    QTextDocument d;
    Rtf::read(fixture("symbol-font.rtf"), &d);
    // Mapped to Unicode, the letters no longer need the Symbol font, and
    // must not be mapped once more when the notes are read again.
    EXPECT_FALSE(formatOf(d, "α").fontFamilies().toStringList().contains("Symbol"));
    QTextDocument back;
    Rtf::read(Rtf::write(d), &back);
    EXPECT_EQ(back.toPlainText(), d.toPlainText());
    // Only the font named Symbol with the symbol charset is mapped.
    EXPECT_EQ(readText("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Symbol;}{\\f1\\fcharset2 Wingdings;}}\\f0 abc\\f1 abc}"), "abcabc");
}

struct TextCase
{
    const char *name;
    const char *rtf;
    const char *text; // UTF-8
};

class RtfText : public ::testing::TestWithParam<TextCase>
{
};

// Compared as std::string so that a failure shows both texts as UTF-8.
TEST_P(RtfText, ReadsTheText)
{
    EXPECT_EQ(readText(GetParam().rtf).toStdString(), std::string(GetParam().text));
}

// Each case is inline RTF read through readText. \\par shows as a paragraph separator in the raw
// text, and unknown control words and skipped destinations leave nothing behind.
const TextCase textCases[] = {
    {"ansi1252", "{\\rtf1\\ansi Gr\\'fc\\'dfe \\'80 \\'93q\\'94}", "Grüße € “q”"},
    {"ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
    {"ansicpg1253", "{\\rtf1\\ansi\\ansicpg1253 \\'ca\\'e1\\'eb\\'e7}", "Καλη"},
    {"charsetOfFont", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial CYR;}}\\f0 a\\'e9 {\\f1 \\'e4\\'e0}}",
     "aé да"},
    {"doubleByteCodePage", "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}", "日本"},
    {"westernFontInAsianDocument", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'e9\\'93}", "é“"},
    {"defaultCharsetTakesTheDocuments", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 Arial;}}\\f0 \\'e4\\'e0}", "да"},
    {"ansicpg863", "{\\rtf1\\ansi\\ansicpg863 \\'87a}", "ça"},
    {"macChineseTraditional", "{\\rtf1\\mac\\ansicpg10002 \\'a4\\'a4\\'a4\\'e5}", "中文"},
    {"macChineseSimplified", "{\\rtf1{\\fonttbl{\\f0\\fcharset80 Song;}}\\f0 \\'d6\\'d0\\'ce\\'c4}", "中文"},
    {"macKorean", "{\\rtf1{\\fonttbl{\\f0\\fcharset79 AppleGothic;}}\\f0 \\'c7\\'d1\\'b1\\'b9}", "한국"},
    {"ansicpg10007", "{\\rtf1\\mac\\ansicpg10007 \\'84\\'80}", "ДА"},
    {"uprReadsTheUnicodePart", "{\\rtf1 a{\\upr{b?}{\\*\\ud{\\u1044?}}}c}", "aДc"},
    {"nestedCells", "{\\rtf1 a\\nestcell b\\nestcell{\\*\\nesttableprops\\nestrow}{\\nonesttables\\par}c}", "a\tb\t\xe2\x80\xa9" "c"},
    {"rawHighBytes", "{\\rtf1\\ansi caf\xe9}", "café"},
    {"unicodeWithFallback", "{\\rtf1\\ansi\\uc1 \\u1044?\\u1072? ok}", "Да ok"},
    {"unicodeNegative", "{\\rtf1\\ansi \\u-3913?}", "\xef\x82\xb7"},
    {"unicodeFallbackHex", "{\\rtf1\\ansi \\u8364\\'80 euro}", "€ euro"},
    {"unicodeSkipTwo", "{\\rtf1\\ansi\\uc2 \\u1044\\'c4\\'c4x}", "Дx"},
    {"unicodeSkipNone", "{\\rtf1\\ansi\\uc0 \\u1044 x}", "Дx"},
    {"skipEndsAtGroup", "{\\rtf1\\ansi\\uc3 {\\u1044 }x}", "Дx"},
    {"surrogatePair", "{\\rtf1\\ansi \\u-10179?\\u-8704?}", "😀"},
    {"unknownWordsIgnored", "{\\rtf1\\ansi\\frobnicate42 a\\zork b}", "ab"},
    {"unknownStarredDestinationSkipped", "{\\rtf1\\ansi a{\\*\\secretstuff hidden {nested}}b}", "ab"},
    {"knownDestinationsSkipped", "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}x}", "x"},
    {"fieldResultKept", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
    {"escapes", "{\\rtf1 \\{\\}\\\\\\~\\tab\\line\\emdash\\bullet}", "{}\\\xc2\xa0\t\xe2\x80\xa8\xe2\x80\x94\xe2\x80\xa2"},
    {"binarySkipped", "{\\rtf1 a{\\*\\blob\\bin4 }}}}}b}", "ab"},
    {"binaryInText", "{\\rtf1 a\\bin3 xyzb}", "ab"},
    {"lineBreaksInSourceIgnored", "{\\rtf1 one\r\ntwo\\\npar}", "onetwo\xe2\x80\xa9par"},
    {"hiddenTextLeftOut", "{\\rtf1 shown{\\v hidden \\u1044?}\\v also\\v0  again\\plain}", "shown again"},
    {"notRtfAtAll", "just text, not rtf", "just text, not rtf"},
    {"stopsAtDocumentEnd", "{\\rtf1 kept}trailing junk", "kept"},
};

// Each case's name field becomes its gtest name, so names must stay unique and contain only
// identifier characters.
INSTANTIATE_TEST_SUITE_P(Cases, RtfText, ::testing::ValuesIn(textCases),
                         [](const auto &p) { return std::string(p.param.name); });

// Closing a group restores the format it opened with, \\b0 ends bold and \\plain resets the
// character format. \\fs counts half points, so \\fs40 gives 20 pt. \\cf1 picks the second colour
// table entry, because the first entry is empty.
TEST(RtfReader, ResetsAndGroupsScopeCharacterFormat)
{
    QTextDocument d;
    Rtf::read("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\b bold{\\i both}\\b0  {\\cf1\\ul green}\\plain\\fs40  big}", &d);
    EXPECT_EQ(formatOf(d, "bold").fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatOf(d, "bold").fontItalic());
    EXPECT_TRUE(formatOf(d, "both").fontItalic());
    EXPECT_EQ(formatOf(d, "both").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(d, "green").foreground().color(), QColor(0, 128, 0));
    EXPECT_TRUE(formatOf(d, "green").fontUnderline());
    EXPECT_EQ(formatOf(d, "green").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(d, "big").fontPointSize(), 20);
    EXPECT_FALSE(formatOf(d, "big").fontUnderline());
}

// The \\pntext groups carry the bullet glyph as text and must leave no text. The \\pn group with
// \\pnlvlblt turns the paragraph into a disc list, the next \\pntext paragraph joins the same
// list, and \\pard ends it.
TEST(RtfReader, WordPadBulletsAndParagraphAlignment)
{
    QTextDocument d;
    Rtf::read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
              "\\pard\\qc centred\\par"
              "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-200\\li200 one\\par"
              "{\\pntext\\f1\\'B7\\tab}two\\par"
              "\\pard plain}",
              &d);
    EXPECT_EQ(d.toPlainText(), "centred\none\ntwo\nplain");
    EXPECT_EQ(d.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    ASSERT_NE(d.findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(d.findBlockByNumber(1).textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(d.findBlockByNumber(2).textList(), d.findBlockByNumber(1).textList());
    EXPECT_EQ(d.findBlockByNumber(3).textList(), nullptr);
    EXPECT_EQ(d.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// Hostile or broken documents: never a crash or a hang, and the readable text stays.
struct HostileCase
{
    const char *name;
    QByteArray rtf;
    const char *readable; // must be in the result
};

class RtfHostile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(RtfHostile, ShowsTheReadableText)
{
    // Only containment is checked, and text.left(200) keeps failure output short for the huge
    // inputs.
    const QString text = readText(GetParam().rtf);
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().readable))) << text.left(200).toStdString();
}

const HostileCase hostileCases[] = {
    {"missingClosingBraces", "{\\rtf1 open {\\b bold {\\i deeper", "open bold deeper"},
    {"surplusClosingBraces", "{\\rtf1 }}}} a}}}", ""},
    {"closingBeforeOpening", "}}}{\\rtf1 text}", ""},
    {"truncatedInWord", "{\\rtf1 visible \\ansicp", "visible"},
    {"truncatedInHex", "{\\rtf1 visible \\'4", "visible"},
    {"truncatedAfterBackslash", "{\\rtf1 visible \\", "visible"},
    {"truncatedInFontTable", "{\\rtf1{\\fonttbl{\\f0 Ari", ""},
    {"hugeNumbers",
     "{\\rtf1\\fs99999999999999999999\\f-99999999999999\\cf2147483647\\uc99999999999 {\\u99999999999 x} big text}",
     "big text"},
    {"hugeNegativeNumbers", "{\\rtf1\\fs-2147483648\\u-2147483648 x\\ls-5 y}", "y"},
    {"hugeBinaryLength", "{\\rtf1 before\\bin2147483647 after}", "before"},
    {"negativeBinaryLength", "{\\rtf1 before\\bin-5 after}", "beforeafter"},
    {"deepNesting", QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "after}", "deepafter"},
    {"deepNestingUnclosed", QByteArray("{\\rtf1 start") + QByteArray(300000, '{') + "x", "startx"},
    {"manyParagraphs", QByteArray("{\\rtf1 ") + QByteArray(20000 * 1, 'a').replace("a", "\\par ") + "end}", "end"},
    {"longWord", QByteArray("{\\rtf1 \\") + QByteArray(100000, 'z') + " text}", "text"},
    {"colourTableOverrun", "{\\rtf1{\\colortbl;\\red300\\green-4\\blue9999999999;}\\cf7 a\\cf-1 b\\cf1 c}", "abc"},
    {"fontMissing", "{\\rtf1\\deff99\\f12345 text}", "text"},
    {"nullsAndControls", QByteArray("{\\rtf1 a") + QByteArray(1, '\0') + "b\x01\x7f" "c\\u0 \\u7 d}", "abc"},
    {"binaryJunk", QByteArray("{\\rtf1 ok ") + QByteArray::fromHex("00ff7b5c7d27fe800a0d5c27ff5c755c2a7b") + "}", "ok"},
    {"objectReplacement", "{\\rtf1 a\\u-4?b}", "ab"},
    {"loneSurrogates", "{\\rtf1 \\u-10179?x\\u-8704?y}", "y"},
    {"unicodeSkipHuge", "{\\rtf1\\uc1000 \\u1044 abcdef}", ""},
    {"starWithoutWord", "{\\rtf1 a{\\*}b{\\* 7}c}", "a"},
};

// The case names become the gtest names, as in the other suites.
INSTANTIATE_TEST_SUITE_P(Inputs, RtfHostile, ::testing::ValuesIn(hostileCases),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
