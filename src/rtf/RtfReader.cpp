#include "rtf/RtfReader.h"

#include "rtf/RtfCodePage.h"

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace Rtf {

namespace {

// Deeper nesting than any writer produces; past it groups are counted only,
// so a hostile text cannot make the state stack grow without end.
constexpr int MaxDepth = 512;
constexpr int MinHalfPoints = 2;
constexpr int MaxHalfPoints = 3276;
constexpr int BulletFormat = 23; // \levelnfc of a bulleted list

const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> words = {
        "annotation", "atnauthor", "atnid", "author", "bkmkend", "bkmkstart", "colorschememapping", "comment",
        "datastore", "do", "falt", "fldinst", "filetbl", "fontemb", "fontfile", "footer", "footerf", "footerl",
        "footerr", "footnote", "generator", "header", "headerf", "headerl", "headerr", "info", "latentstyles",
        "leveltext", "levelnumbers", "listname", "listpicture", "listtext", "mmathPr", "nonshppict", "object",
        "operator", "panose", "pgdsctbl", "pict", "pntext", "pntxta", "pntxtb", "revtbl", "rsidtbl", "shp",
        "shpinst", "shppict", "stylesheet", "subject", "tc", "template", "themedata", "title", "txe", "upr",
        "xe", "xmlnstbl", "keywords", "doccomm", "company", "hlinkbase", "wgrffmtfilter", "pgptbl",
    };
    return words;
}

} // namespace

Reader::Reader(QTextDocument *document)
    : m_document(document)
    , m_cursor(document)
{
    m_groups.emplace_back();
}

void Reader::read(const QByteArray &rtf)
{
    m_document->clear();
    m_cursor = QTextCursor(m_document);
    m_cursor.beginEditBlock();
    Lexer lexer(rtf);
    bool started = false;
    for (Token t = lexer.next(); t.kind != Token::End; t = lexer.next()) {
        // A word first in a group may name a destination.
        const bool groupStart = m_groupStart;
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
            if (started && m_groups.size() == 1 && m_excessDepth == 0)
                goto done; // the document's own group ended: what follows is not RTF
            break;
        case Token::Word:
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
    flushText();
    if (!m_blockPending)
        applyParagraph();
    m_cursor.endEditBlock();
}

void Reader::openGroup()
{
    flushText();
    m_skipChars = 0;
    m_groupStart = true;
    m_starred = false;
    if (int(m_groups.size()) >= MaxDepth) {
        ++m_excessDepth;
        return;
    }
    Group inner = top();
    // A font table entry or a bullet's text is a part of its table, not a new one.
    if (inner.destination == Destination::Bullet)
        inner.destination = Destination::Skip;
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
    if (m_groups.size() > 1) // a surplus closing brace closes nothing
        m_groups.pop_back();
}

bool Reader::destination(const QByteArray &word, bool starred)
{
    Destination &d = top().destination;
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
        m_list = ListKind::Numbered;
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
        return;
    case Destination::FontTable:
    case Destination::ColorTable:
    case Destination::ListTable:
    case Destination::ListOverrides:
        tableWord(t.word, t.hasParam, t.param);
        return;
    case Destination::Bullet:
        if (t.word == "pnlvlblt")
            m_list = ListKind::Bullet;
        else if (t.word == "pnlvlbody" || t.word == "pndec" || t.word == "pnlcltr" || t.word == "pnucltr")
            m_list = ListKind::Numbered;
        return;
    case Destination::Text:
        break;
    }
    const QByteArray &w = t.word;
    if (w == "par" || w == "row" || w == "page" || w == "sect") {
        endParagraph();
    } else if (w == "line") {
        character(QChar::LineSeparator);
    } else if (w == "tab" || w == "cell") {
        character(QLatin1Char('\t'));
    } else if (w == "u") {
        unicode(t.param);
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
        flushText();
        formatting(w, t.hasParam, t.param);
    }
}

void Reader::formatting(const QByteArray &w, bool hasParam, int param)
{
    Group &g = top();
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
        m_alignment = Qt::AlignLeft;
        m_list = ListKind::None;
    } else if (w == "ql") {
        m_alignment = Qt::AlignLeft;
    } else if (w == "qr") {
        m_alignment = Qt::AlignRight;
    } else if (w == "qc") {
        m_alignment = Qt::AlignHCenter;
    } else if (w == "qj") {
        m_alignment = Qt::AlignJustify;
    } else if (w == "ls") {
        m_list = m_overrides.value(param, ListKind::Bullet);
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
    if (value >= 0 && value <= 0xFFFF)
        character(QChar(char16_t(value)));
    m_skipChars = top().unicodeSkip;
}

void Reader::character(QChar c)
{
    flushBytes();
    if (!top().hidden)
        m_text += c;
}

void Reader::tableWord(const QByteArray &w, bool hasParam, int param)
{
    switch (top().destination) {
    case Destination::FontTable:
        if (w == "f") {
            m_tableFont = param;
            m_tableName.clear();
        } else if (w == "fcharset") {
            m_fonts[m_tableFont].codePage = codePageOfCharset(param);
        } else if (w == "cpg" && param > 0) {
            m_fonts[m_tableFont].codePage = param;
        }
        break;
    case Destination::ColorTable:
        if (w == "red" || w == "green" || w == "blue") {
            const int v = qBound(0, param, 255);
            (w == "red" ? m_red : w == "green" ? m_green : m_blue) = v;
            m_colorSet = true;
        }
        break;
    case Destination::ListTable:
        if (w == "list") {
            m_levelFormat = -1;
        } else if ((w == "levelnfc" || w == "levelnfcn") && m_levelFormat < 0) {
            m_levelFormat = param;
        } else if (w == "listid" && hasParam) {
            m_listFormats.insert(param, m_levelFormat);
        }
        break;
    case Destination::ListOverrides:
        if (w == "listid")
            m_listId = param;
        else if (w == "ls")
            m_overrides.insert(param, m_listFormats.value(m_listId, BulletFormat) == BulletFormat ? ListKind::Bullet
                                                                                                  : ListKind::Numbered);
        break;
    default:
        break;
    }
}

void Reader::tableText(const QByteArray &data)
{
    for (const char c : data) {
        if (top().destination == Destination::ColorTable) {
            if (c == ';') {
                m_colors << (m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
        } else if (c == ';') {
            Font &font = m_fonts[m_tableFont];
            font.name = decode(m_tableName, font.codePage ? font.codePage : m_ansiCodePage).trimmed();
            m_tableName.clear();
        } else if (m_tableName.size() < 256) {
            m_tableName += c;
        }
    }
}

int Reader::codePage() const
{
    const auto font = m_fonts.constFind(top().font >= 0 ? top().font : m_defaultFont);
    return font != m_fonts.constEnd() && font->codePage ? font->codePage : m_ansiCodePage;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text += decode(m_bytes, codePage());
    m_bytes.clear();
}

void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    const QString clean = printable(m_text);
    m_text.clear();
    if (clean.isEmpty())
        return;
    if (m_blockPending) {
        m_cursor.insertBlock(QTextBlockFormat(), charFormat());
        m_blockPending = false;
    }
    m_cursor.insertText(clean, charFormat());
}

void Reader::endParagraph()
{
    flushText();
    if (m_blockPending)
        m_cursor.insertBlock(QTextBlockFormat(), charFormat());
    applyParagraph();
    m_blockPending = true;
}

void Reader::applyParagraph()
{
    QTextBlockFormat format;
    format.setAlignment(m_alignment);
    m_cursor.setBlockFormat(format);
    if (m_list == ListKind::None)
        return;
    const QTextListFormat::Style style = m_list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
    QTextBlock block = m_cursor.block();
    QTextList *previous = block.previous().textList();
    if (previous && previous->format().style() == style) {
        previous->add(block);
    } else {
        QTextListFormat list;
        list.setStyle(style);
        list.setIndent(1);
        m_cursor.createList(list);
    }
}

QTextCharFormat Reader::charFormat() const
{
    const Group &g = top();
    QTextCharFormat f;
    const auto font = m_fonts.constFind(g.font >= 0 ? g.font : m_defaultFont);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(g.halfPoints / 2.0);
    f.setFontWeight(g.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(g.italic);
    f.setFontUnderline(g.underline);
    f.setFontStrikeOut(g.strike);
    if (g.color > 0 && g.color < m_colors.size() && m_colors.at(g.color).isValid())
        f.setForeground(m_colors.at(g.color));
    return f;
}

} // namespace Rtf
