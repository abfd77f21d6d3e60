/*
 * Checks that writing a QTextDocument to RTF and reading it back keeps its text, formatting and
 * lists, and that the writer produces 7-bit RTF. Each test builds a document with QTextCursor,
 * runs it through Rtf::write and then Rtf::read into a fresh document, and compares the two. The
 * parameterized suite applies one formatting lambda per case to a single word between two unstyled
 * ones. The plain tests cover special characters, list membership and numbering, the exact escapes
 * the writer emits, and content the writer drops.
 */
#include "RtfTestUtil.h"

#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Format = std::function<void(QTextCursor &)>;

// Builds a char format holding only what the lambda sets and merges it into the selection, so
// attributes the lambda leaves unset stay as they were.
void charFormat(QTextCursor &cursor, const std::function<void(QTextCharFormat &)> &set)
{
    QTextCharFormat f;
    set(f);
    cursor.mergeCharFormat(f);
}

// Merges only the alignment into the block format, so list membership and other block properties
// of the current paragraph are kept.
void alignment(QTextCursor &cursor, Qt::Alignment align)
{
    QTextBlockFormat f;
    f.setAlignment(align);
    cursor.mergeBlockFormat(f);
}

// One row of the parameterized suite; name becomes the gtest case name, so it may hold only
// letters, digits and underscores.
struct RoundTripCase
{
    const char *name;
    Format format; // applied to the middle word of "plain styled plain"
};

// Every attribute the toolbar and the font dialog can set survives writer -> reader.
class RtfRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RtfRoundTrip, KeepsTheAttribute)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.insertText("before styled after");
    // "before " takes positions 0 to 6, so anchoring at 7 and moving to 13 with KeepAnchor selects
    // exactly "styled".
    cursor.setPosition(7);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    GetParam().format(cursor);
    cursor.movePosition(QTextCursor::End); // the styled word stays, not replaced by the paragraph break
    // A second paragraph checks that a block attribute such as alignment or a list stays on the
    // first paragraph and does not leak onto the next.
    cursor.insertBlock();
    cursor.insertText("second paragraph");

    QTextDocument back;
    Rtf::read(Rtf::write(original), &back);
    // The failure message prints the RTF written, so a mismatch shows the markup that lost the
    // attribute.
    EXPECT_EQ(describe(back).toStdString(), describe(original).toStdString()) << Rtf::write(original).toStdString();
}

// Sizes cover a whole number, a half point and a large value; families cover a single word, names
// with blanks, and non-Latin letters that must be escaped.
const RoundTripCase roundTripCases[] = {
    {"bold", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); }); }},
    {"italic", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontItalic(true); }); }},
    {"underline", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontUnderline(true); }); }},
    {"strikeout", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontStrikeOut(true); }); }},
    {"size", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontPointSize(17); }); }},
    {"halfSize", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontPointSize(10.5); }); }},
    {"largestSize", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontPointSize(100); }); }},
    {"family", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontFamilies({"DejaVu Serif"}); }); }},
    {"familyWithBlank", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontFamilies({"Noto Sans Mono"}); }); }},
    {"familyInCjk", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontFamilies({"ＭＳ 明朝"}); }); }},
    {"familyInCyrillic", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setFontFamilies({"Шрифт Café"}); }); }},
    {"colour", [](QTextCursor &c) { charFormat(c, [](QTextCharFormat &f) { f.setForeground(QColor("#12a4f0")); }); }},
    {"allAtOnce", [](QTextCursor &c) {
         charFormat(c, [](QTextCharFormat &f) {
             f.setFontWeight(QFont::Bold);
             f.setFontItalic(true);
             f.setFontUnderline(true);
             f.setFontPointSize(24);
             f.setFontFamilies({"DejaVu Sans Mono"});
             f.setForeground(QColor(Qt::red));
         });
     }},
    {"alignRight", [](QTextCursor &c) { alignment(c, Qt::AlignRight); }},
    {"alignCenter", [](QTextCursor &c) { alignment(c, Qt::AlignHCenter); }},
    {"alignJustify", [](QTextCursor &c) { alignment(c, Qt::AlignJustify); }},
    {"bullets", [](QTextCursor &c) { c.createList(QTextListFormat::ListDisc); }},
    {"numbered", [](QTextCursor &c) { c.createList(QTextListFormat::ListDecimal); }},
};

// The fourth argument names each instance after its case, for example
// Attributes/RtfRoundTrip.KeepsTheAttribute/halfSize.
INSTANTIATE_TEST_SUITE_P(Attributes, RtfRoundTrip, ::testing::ValuesIn(roundTripCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(RtfRoundTripText, KeepsEveryCharacter)
{
    // Cases cover RTF control characters, tab, line separator, non-breaking space, the Latin-1 and
    // Windows-1252 ranges, non-Latin scripts, characters outside the BMP, and empty paragraphs in
    // the middle and at the end.
    const QString cases[] = {
        "",
        "plain ascii",
        "braces { and } and \\ backslash",
        "tab\there",
        QString("line") + QChar::LineSeparator + "break",
        QString("no") + QChar::Nbsp + "break",
        "Latin-1: Grüße, façade, ½, ÿ",
        "Windows-1252 range: €, „quotes“, —, …",
        "Cyrillic: Привет мир; Greek: Καλημέρα; Hebrew: שלום",
        "CJK: 日本語のメモ, 中文, 한국어",
        "Outside the BMP: 😀 𝄞",
        "first\n\nthird after an empty one",
        "trailing empty paragraph\n",
    };
    for (const QString &text : cases) {
        QTextDocument original;
        original.setPlainText(text);
        QTextDocument back;
        Rtf::read(Rtf::write(original), &back);
        // toRawText is compared rather than toPlainText because toPlainText turns non-breaking
        // spaces into ordinary ones, which would hide a lost U+00A0.
        EXPECT_EQ(back.toRawText().toStdString(), original.toRawText().toStdString());
    }
}

// The expected blocks are 0 "intro", 1 "one", 2 "two" and 3 "outro"; only 1 and 2 must share one
// QTextList.
TEST(RtfRoundTripText, ConsecutiveBulletsStayOneList)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.insertText("intro");
    cursor.insertBlock();
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText("one");
    // A bare insertBlock copies the current block format, list included, so "two" joins the list
    // of "one".
    cursor.insertBlock();
    cursor.insertText("two");
    // A default QTextBlockFormat carries no list, which ends the list before "outro".
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("outro");

    QTextDocument back;
    Rtf::read(Rtf::write(original), &back);
    ASSERT_EQ(back.blockCount(), 4);
    EXPECT_EQ(back.findBlockByNumber(0).textList(), nullptr);
    ASSERT_NE(back.findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(back.findBlockByNumber(1).textList(), back.findBlockByNumber(2).textList());
    EXPECT_EQ(back.findBlockByNumber(3).textList(), nullptr);
}

// Lists in a row, or parted by a paragraph, are each their own list, numbered from one.
TEST(RtfRoundTripText, SeparateListsStaySeparate)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    // Each call starts a plain block and then turns it into a new list, so consecutive calls make
    // lists that touch but are still separate QTextList objects.
    const auto list = [&](QTextListFormat::Style style, const QStringList &items) {
        cursor.insertBlock(QTextBlockFormat());
        cursor.createList(style);
        cursor.insertText(items.first());
        for (const QString &item : items.mid(1)) {
            cursor.insertBlock();
            cursor.insertText(item);
        }
    };
    cursor.insertText("intro");
    list(QTextListFormat::ListDecimal, {"one", "two"});
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("between");
    list(QTextListFormat::ListDecimal, {"three", "four"});
    list(QTextListFormat::ListDecimal, {"five"});
    list(QTextListFormat::ListDisc, {"dot"});

    const QByteArray rtf = Rtf::write(original);
    QTextDocument back;
    Rtf::read(rtf, &back);
    ASSERT_EQ(describe(back).toStdString(), describe(original).toStdString()) << rtf.toStdString();
    // The expected blocks are 0 intro, 1 one, 2 two, 3 between, 4 three, 5 four, 6 five and 7 dot.
    const auto listOf = [&](int block) { return back.findBlockByNumber(block).textList(); };
    const auto numberOf = [&](int block) { return listOf(block)->itemNumber(back.findBlockByNumber(block)); };
    EXPECT_EQ(listOf(1), listOf(2));
    EXPECT_NE(listOf(4), listOf(1));
    EXPECT_EQ(listOf(4), listOf(5));
    EXPECT_NE(listOf(6), listOf(4)) << "a list right after another";
    EXPECT_NE(listOf(7), listOf(6));
    // itemNumber counts from zero: "two" is item 1 of its list, and "three" and "five" are each
    // item 0, showing their lists restart instead of carrying on.
    EXPECT_EQ(numberOf(2), 1);
    EXPECT_EQ(numberOf(4), 0);
    EXPECT_EQ(numberOf(6), 0);
}

// A list whose items a paragraph interrupts goes on counting: one list, one \ls.
TEST(RtfRoundTripText, AnInterruptedListGoesOnCounting)
{
    QTextDocument original;
    QTextCursor cursor(&original);
    cursor.createList(QTextListFormat::ListDecimal);
    cursor.insertText("one");
    QTextList *list = cursor.currentList();
    // The plain block format takes "aside" out of the list.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("aside");
    // This block copies the plain format of "aside", so list->add is needed to make "two" the
    // second item of the first list.
    cursor.insertBlock();
    cursor.insertText("two");
    list->add(cursor.block());

    QTextDocument back;
    Rtf::read(Rtf::write(original), &back);
    QTextList *first = back.findBlockByNumber(0).textList();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(back.findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(back.findBlockByNumber(2).textList(), first);
    // Item number 1 means "two" is counted as the second item across the interruption, not
    // restarted.
    EXPECT_EQ(first->itemNumber(back.findBlockByNumber(2)), 1);
}

TEST(RtfWriter, WritesPlainSevenBitRtf)
{
    QTextDocument document;
    // The text mixes Cyrillic, a Windows-1252 character, a Latin-1 character and one outside the
    // BMP, so every escape path is exercised.
    document.setPlainText("Привет € ü 😀");
    const QByteArray rtf = Rtf::write(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // Every byte must be ASCII; anything else has to be written as an escape.
    for (const char c : rtf)
        EXPECT_LT(uchar(c), 0x80) << "raw byte in " << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\u1055\\'3f")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\'fc")) << rtf.toStdString();
    // U+1F600 is the surrogate pair D83D and DE00; as signed 16-bit values these are 55357 - 65536
    // = -10179 and 56832 - 65536 = -8704.
    EXPECT_TRUE(rtf.contains("\\u-10179\\'3f\\u-8704\\'3f")) << rtf.toStdString(); // the surrogate pair of U+1F600
}

TEST(RtfWriter, LeavesOutWhatItCannotWrite)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("before ");
    // The image refers only to a name and no data, so the writer can only leave it out.
    QTextImageFormat image;
    image.setName("pasted.png");
    cursor.insertImage(image);
    cursor.insertText(" after");
    QTextCharFormat odd;
    // A semicolon ends a font name in the RTF font table, so this family cannot be written
    // unchanged.
    odd.setFontFamilies({"Odd;Name"});
    cursor.insertText(" odd", odd);

    QTextDocument back;
    Rtf::read(Rtf::write(document), &back);
    // The dropped image leaves the two spaces on either side of it next to each other.
    EXPECT_EQ(back.toPlainText(), "before  after odd");
    QTextCursor found = back.find("odd");
    // The semicolon is expected to come back as a blank, which keeps the name in the font table
    // intact.
    EXPECT_EQ(found.charFormat().fontFamilies().toStringList(), QStringList{"Odd Name"});
}

} // namespace
