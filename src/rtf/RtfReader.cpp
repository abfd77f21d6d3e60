/*
 * Builds a QTextDocument from RTF: read() pulls tokens from a Lexer and routes each by the
 * destination of the top Group on m_groups, where each opening brace pushes a copy of its parent,
 * so formatting and skipping carry inward. Text bytes gather in m_bytes and are decoded into
 * m_text under the current font's code page. flushText writes them to the current Flow, body or
 * notes, in the top group's format, so each change of format or group flushes first. Destination
 * words turn a group into a font, colour or list table, or into Skip.
 */
#include "rtf/RtfReader.h"

#include "rtf/RtfCodePage.h"
#include "rtf/RtfSymbolFont.h"

#include <QSet>
#include <QTextDocument>

namespace Rtf {

namespace {

// Deeper nesting than any writer produces; past it groups are counted only,
// so a hostile text cannot make the state stack grow without end.
constexpr int MaxDepth = 512;
// Bounds for \fs in half points: \fs0 reads as 2 (1 pt), \fs99999 as 3276 (1638 pt).
constexpr int MinHalfPoints = 2;
constexpr int MaxHalfPoints = 3276;

// Destinations whose content is read past even without a \* before them; the set is built once, on
// first use.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> words = {
        "annotation", "atnauthor", "atnid", "author", "bkmkend", "bkmkstart", "colorschememapping", "comment",
        "datastore", "do", "falt", "fldinst", "filetbl", "fontemb", "fontfile", "footer", "footerf", "footerl",
        "footerr", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "generator", "header", "headerf",
        "headerl", "headerr", "info", "latentstyles", "leveltext", "levelnumbers", "listname", "listpicture",
        "listtext", "mmathPr", "nonesttables", "nonshppict", "object", "operator", "panose", "pgdsctbl", "pict",
        "pntext", "pntxta", "pntxtb", "revtbl", "rsidtbl", "shp", "shpinst", "shppict", "stylesheet", "subject", "tc",
        "template", "themedata", "title", "txe", "xe", "xmlnstbl", "keywords", "doccomm", "company", "hlinkbase",
        "wgrffmtfilter", "pgptbl",
    };
    return words;
}

} // namespace

Reader::Reader(QTextDocument *document)
    : m_document(document)
{
    m_groups.emplace_back();
}

Reader::~Reader() = default;

void Reader::read(const QByteArray &rtf)
{
    // Everything lands in one edit block, so the whole import is a single undo step.
    m_document->clear();
    m_body.cursor = QTextCursor(m_document);
    m_body.cursor.beginEditBlock();
    Lexer lexer(rtf);
    // Set by the first opening brace, so a closing brace before any group cannot end the reading.
    bool started = false;
    for (Token t = lexer.next(); t.kind != Token::End; t = lexer.next()) {
        // A word first in a group may name a destination.
        const bool groupStart = m_groupStart;
        // Only the token right after an opening brace sees groupStart; \* sets it again for the
        // word after it.
        m_groupStart = false;
        if (m_skipChars > 0 && t.kind != Token::GroupOpen && t.kind != Token::GroupClose) {
            if (t.kind == Token::Text) {
                const int dropped = qMin(m_skipChars, int(t.word.size()));
                m_skipChars -= dropped;
                t.word.remove(0, dropped);
                if (t.word.isEmpty())
                    continue;
            } else {
                --m_skipChars;
                continue;
            }
        }
        switch (t.kind) {
        case Token::GroupOpen:
            openGroup();
            started = true;
            break;
        case Token::GroupClose:
            closeGroup();
            // After the root group's brace the stack is back to one group; m_excessDepth must be
            // zero too, or the brace belongs to an uncounted group past the depth limit.
            if (started && m_groups.size() == 1 && m_excessDepth == 0)
                goto done; // the document's own group ended: what follows is not RTF
            break;
        case Token::Word:
            // A word may be a destination only first in its group or right after \*; when
            // destination() declines it, it is an ordinary word.
            if (groupStart || m_starred) {
                const bool starred = m_starred;
                m_starred = false;
                if (destination(t.word, starred))
                    break;
            }
            word(t);
            break;
        case Token::Symbol:
            if (t.symbol == '*' && groupStart) {
                m_starred = true;
                m_groupStart = true;
            } else {
                symbol(t.symbol);
            }
            break;
        case Token::Hex:
            bytes(QByteArray(1, char(t.param)));
            break;
        case Token::Text:
            bytes(t.word);
            break;
        case Token::Binary:
        case Token::End:
            break;
        }
    }
done:
    // What an unclosed document still holds open ends here.
    while (m_groups.size() > 1)
        closeGroup();
    flushText();
    // endParagraph formats a block as it ends and leaves blockPending set; without that, the last
    // paragraph, never ended by \par, still needs its alignment and list.
    if (!m_body.blockPending)
        applyParagraph();
    appendNotes();
    tellUnreadCodePages();
    m_body.cursor.endEditBlock();
}

void Reader::openGroup()
{
    flushText();
    m_skipChars = 0;
    m_groupStart = true;
    m_starred = false;
    // Past MaxDepth no state is copied; the brace is only counted, and closeGroup uncounts it
    // first.
    if (int(m_groups.size()) >= MaxDepth) {
        ++m_excessDepth;
        return;
    }
    // The inner group starts as a copy of its parent: formatting, note flag and destination carry
    // over.
    Group inner = top();
    // A font table entry or a bullet's text is a part of its table, not a new
    // one; of a \upr group's parts only the Unicode one is read.
    if (inner.destination == Destination::Bullet || inner.destination == Destination::UprPart)
        inner.destination = Destination::Skip;
    else if (inner.destination == Destination::Upr)
        inner.destination = Destination::UprPart;
    m_groups.push_back(inner);
}

void Reader::closeGroup()
{
    flushText();
    m_skipChars = 0;
    m_starred = false;
    if (m_excessDepth > 0) {
        --m_excessDepth;
        return;
    }
    if (m_groups.size() <= 1) // a surplus closing brace closes nothing
        return;
    // Leaving the outermost group of a note: the notes' last paragraph gets its format, and a
    // pending mark is dropped so that a note without \chftn leaves no number for the next one.
    if (top().note && !m_groups[m_groups.size() - 2].note) {
        // The note's last paragraph is complete; the next note starts a new one.
        if (!m_notes.blockPending) {
            applyParagraph();
            m_notes.blockPending = true;
        }
        m_markPending = false;
    }
    m_groups.pop_back();
}

bool Reader::destination(const QByteArray &word, bool starred)
{
    Destination &d = top().destination;
    if (d == Destination::UprPart) {
        d = word == "ud" ? Destination::Text : Destination::Skip;
        return true;
    }
    if (d == Destination::Skip)
        return true;
    if (word == "fonttbl") {
        d = Destination::FontTable;
    } else if (word == "colortbl") {
        d = Destination::ColorTable;
        m_colors.clear();
        m_colorSet = false;
    } else if (word == "listtable") {
        d = Destination::ListTable;
    } else if (word == "listoverridetable") {
        d = Destination::ListOverrides;
    } else if (word == "pn") {
        d = Destination::Bullet;
        // Without an \ls, a \pn paragraph defaults to numbered; a \pnlvlblt in it makes it a
        // bullet.
        if (flow().listOverride < 0)
            flow().list = ListKind::Numbered;
    } else if (word == "upr") {
        d = Destination::Upr;
    } else if (word == "nesttableprops") {
        d = Destination::NestedRow;
    } else if (word == "footnote") {
        // A note begins only from text outside any note; beginNote marks this group as a note, so
        // flow() sends its paragraphs to m_notes.
        if (d == Destination::Text && !top().note)
            beginNote();
        else // a note in a note, which no writer makes
            d = Destination::Skip;
    } else if (starred || skippedDestinations().contains(word)) {
        d = Destination::Skip;
    } else {
        return false;
    }
    return true;
}

void Reader::word(const Token &t)
{
    Group &g = top();
    switch (g.destination) {
    case Destination::Skip:
    case Destination::Upr:
    case Destination::UprPart:
        return;
    case Destination::FontTable:
        if (t.word == "u") {
            tableUnicode(t.param);
            return;
        }
        [[fallthrough]];
    case Destination::ColorTable:
    case Destination::ListTable:
    case Destination::ListOverrides:
        tableWord(t.word, t.hasParam, t.param);
        return;
    case Destination::Bullet:
        // A paragraph with an \ls takes its kind from the list table, not from \pn.
        if (flow().listOverride >= 0)
            return;
        if (t.word == "pnlvlblt")
            flow().list = ListKind::Bullet;
        else if (t.word == "pnlvlbody" || t.word == "pndec" || t.word == "pnlcltr" || t.word == "pnucltr")
            flow().list = ListKind::Numbered;
        return;
    case Destination::NestedRow:
        // A nested table's row ends in its properties.
        if (t.word == "nestrow")
            endParagraph();
        return;
    case Destination::Text:
        break;
    }
    const QByteArray &w = t.word;
    // Table rows become paragraphs and cells are parted by tabs, so a table reads as tab-separated
    // lines.
    if (w == "par" || w == "row" || w == "nestrow" || w == "page" || w == "sect") {
        endParagraph();
    } else if (w == "line") {
        character(QChar::LineSeparator);
    } else if (w == "tab" || w == "cell" || w == "nestcell") {
        character(QLatin1Char('\t'));
    } else if (w == "u") {
        unicode(t.param);
    } else if (w == "chftn") {
        noteMark();
    } else if (w == "bullet") {
        character(QChar(0x2022));
    } else if (w == "emdash") {
        character(QChar(0x2014));
    } else if (w == "endash") {
        character(QChar(0x2013));
    } else if (w == "lquote") {
        character(QChar(0x2018));
    } else if (w == "rquote") {
        character(QChar(0x2019));
    } else if (w == "ldblquote") {
        character(QChar(0x201C));
    } else if (w == "rdblquote") {
        character(QChar(0x201D));
    } else if (w == "emspace" || w == "enspace") {
        character(QLatin1Char(' '));
    } else {
        // Any other word may change the format, so the text before it is flushed in the old one.
        flushText();
        formatting(w, t.hasParam, t.param);
    }
}

void Reader::formatting(const QByteArray &w, bool hasParam, int param)
{
    Group &g = top();
    // A bare word or any non-zero number turns a switch on: \b and \b1 turn it on, \b0 turns it
    // off.
    const bool on = !hasParam || param != 0;
    if (w == "b") {
        g.bold = on;
    } else if (w == "i") {
        g.italic = on;
    } else if (w == "ul") {
        g.underline = on;
    } else if (w == "ulnone") {
        g.underline = false;
    } else if (w == "strike") {
        g.strike = on;
    } else if (w == "v") {
        g.hidden = on;
    } else if (w == "f") {
        g.font = param;
    } else if (w == "fs") {
        g.halfPoints = hasParam ? qBound(MinHalfPoints, param, MaxHalfPoints) : 24;
    } else if (w == "cf") {
        g.color = param;
    } else if (w == "plain") {
        g.font = -1;
        g.halfPoints = 24;
        g.bold = g.italic = g.underline = g.strike = g.hidden = false;
        g.color = 0;
    } else if (w == "uc") {
        g.unicodeSkip = qBound(0, param, 16);
    } else if (w == "pard") {
        flow().alignment = Qt::AlignLeft;
        flow().list = ListKind::None;
        flow().listOverride = -1;
    } else if (w == "ql") {
        flow().alignment = Qt::AlignLeft;
    } else if (w == "qr") {
        flow().alignment = Qt::AlignRight;
    } else if (w == "qc") {
        flow().alignment = Qt::AlignHCenter;
    } else if (w == "qj") {
        flow().alignment = Qt::AlignJustify;
    } else if (w == "ls") {
        // An \ls the override table does not know reads as a bullet list; a negative \ls becomes
        // 0, since -1 marks a WordPad list.
        flow().list = m_overrides.value(param, ListKind::Bullet);
        flow().listOverride = qMax(0, param);
    } else if (w == "ansicpg") {
        if (param > 0)
            m_ansiCodePage = param;
    } else if (w == "mac") {
        m_ansiCodePage = 10000;
    } else if (w == "pc") {
        m_ansiCodePage = 437;
    } else if (w == "pca") {
        m_ansiCodePage = 850;
    } else if (w == "deff") {
        m_defaultFont = param;
    }
}

void Reader::symbol(char c)
{
    switch (top().destination) {
    case Destination::Text:
        break;
    case Destination::FontTable:
    case Destination::ColorTable:
        // In the font and colour tables an escaped brace or backslash is part of the entry's text;
        // other symbols there mean nothing.
        if (c == '\\' || c == '{' || c == '}')
            tableText(QByteArray(1, c));
        return;
    default:
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        bytes(QByteArray(1, c));
        break;
    case '~':
        character(QChar::Nbsp);
        break;
    case '_':
        character(QChar(0x2011));
        break;
    case '\t':
        character(QLatin1Char('\t'));
        break;
    default: // \- optional hyphen, \| formula, \: index entries: nothing to show
        break;
    }
}

void Reader::bytes(const QByteArray &data)
{
    switch (top().destination) {
    case Destination::Text:
        // Hidden (\v) text is dropped here; other destinations, the list tables and Skip among
        // them, ignore bytes.
        if (!top().hidden)
            m_bytes += data;
        break;
    case Destination::FontTable:
    case Destination::ColorTable:
        tableText(data);
        break;
    default:
        break;
    }
}

void Reader::unicode(int value)
{
    flushBytes();
    if (value < 0)
        value += 65536;
    const Font *f = font();
    if (f && f->symbol && isSymbolArea(value))
        character(symbolCharacter(uchar(value & 0xFF)));
    else if (value >= 0 && value <= 0xFFFF)
        character(QChar(char16_t(value)));
    // The fallback count is set even when the value is dropped as out of range.
    m_skipChars = top().unicodeSkip;
}

void Reader::character(QChar c)
{
    flushBytes();
    if (!top().hidden)
        m_text += c;
}

const Reader::Font *Reader::font() const
{
    // The group's own font, else the \deff one; null when the table has no such entry.
    const auto found = m_fonts.constFind(top().font >= 0 ? top().font : m_defaultFont);
    return found != m_fonts.constEnd() ? &*found : nullptr;
}

int Reader::codePage() const
{
    const Font *f = font();
    return f && f->codePage ? f->codePage : m_ansiCodePage;
}

QTextCharFormat Reader::charFormat() const
{
    const Group &g = top();
    QTextCharFormat f;
    // Symbol text is read as the characters it shows, which need no Symbol font.
    const Font *font = this->font();
    if (font && !font->name.isEmpty() && !font->symbol)
        f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(g.halfPoints / 2.0);
    f.setFontWeight(g.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(g.italic);
    f.setFontUnderline(g.underline);
    f.setFontStrikeOut(g.strike);
    // Index 0, indexes past the table and entries left empty (an invalid QColor) keep the default
    // text colour.
    if (g.color > 0 && g.color < m_colors.size() && m_colors.at(g.color).isValid())
        f.setForeground(m_colors.at(g.color));
    return f;
}

} // namespace Rtf
