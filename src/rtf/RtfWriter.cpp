/*
 * Writes a QTextDocument as RTF. write() first walks every block in collectTables to gather the
 * fonts, colours and lists in use, so header() can emit the tables before any text refers to them
 * by index. Each block then becomes one \pard paragraph ending in \par, and each fragment becomes
 * one group stating its font, size and styles. Font 0 is the document's default font, colour 0 the
 * default colour, and list n the nth list met in the document.
 */
#include "rtf/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace Rtf {

namespace {

QString familyOf(const QTextCharFormat &format)
{
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

QByteArray number(int value) { return QByteArray::number(value); }

// Disc, circle and square lists are bullets; every other style is written as decimal numbers.
bool isBullet(const QTextList *list)
{
    const QTextListFormat::Style style = list->format().style();
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle || style == QTextListFormat::ListSquare;
}

} // namespace

Writer::Writer(const QTextDocument &document)
    : m_document(document)
{
}

QByteArray Writer::write()
{
    // Must run before header(), which writes the tables the paragraphs index into.
    collectTables();
    QByteArray out;
    header(out);
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        paragraph(out, block);
    out += "}\r\n";
    return out;
}

void Writer::collectTables()
{
    const QFont font = m_document.defaultFont();
    // The default font comes first, so it is \f0, the \deff0 of the header.
    m_fonts = QStringList{font.family()};
    // pointSizeF is -1 for a pixel-sized font; then m_defaultPoints keeps its own value.
    if (font.pointSizeF() > 0)
        m_defaultPoints = font.pointSizeF();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        // Lists are told apart by pointer, in order of first appearance, which gives each its \ls
        // number.
        if (const QTextList *list = block.textList(); list && !m_lists.contains(list))
            m_lists << list;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString family = familyOf(format);
            if (!family.isEmpty() && !m_fonts.contains(family))
                m_fonts << family;
            // Only an explicit brush gets a colour entry; other text is written with the default
            // colour.
            if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
                const QColor color = format.foreground().color();
                if (!m_colors.contains(color))
                    m_colors << color;
            }
        }
    }
}

void Writer::header(QByteArray &out) const
{
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + number(i) + "\\fnil\\fcharset0 ";
        text(out, QString(m_fonts.at(i)).replace(QLatin1Char(';'), QLatin1Char(' '))); // ; ends the entry
        out += ";}";
    }
    // The empty first entry is colour 0, the default, so document colours start at 1, matching
    // colorIndex.
    out += "}\r\n{\\colortbl ;";
    for (const QColor &c : m_colors)
        out += "\\red" + number(c.red()) + "\\green" + number(c.green()) + "\\blue" + number(c.blue()) + ';';
    out += "}\r\n";
    listTables(out);
    out += "\\viewkind4";
}

// One simple list per list of the document, each with its own override:
// readers number each from one, and continue none into the next.
void Writer::listTables(QByteArray &out) const
{
    if (m_lists.isEmpty())
        return;
    out += "{\\*\\listtable";
    for (int i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = number(i + 1);
        // 23 is a bullet level and 0 a decimal one, as the reader's BulletFormat expects.
        const QByteArray format = isBullet(m_lists.at(i)) ? "23" : "0";
        out += "\r\n{\\list\\listtemplateid" + id + "\\listsimple{\\listlevel\\levelnfc" + format + "\\levelnfcn" + format
               + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1";
        out += isBullet(m_lists.at(i)) ? "{\\leveltext\\'01\\u8226\\'95;}{\\levelnumbers;}"
                                       : "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}";
        out += "\\fi-360\\li720}\\listid" + id + '}';
    }
    out += "}\r\n{\\*\\listoverridetable";
    for (int i = 0; i < m_lists.size(); ++i)
        out += "{\\listoverride\\listid" + number(i + 1) + "\\listoverridecount0\\ls" + number(i + 1) + '}';
    out += "}\r\n";
}

void Writer::paragraph(QByteArray &out, const QTextBlock &block)
{
    const QTextList *list = block.textList();
    // The item's number or bullet as text, for readers without lists.
    if (list)
        out += "{\\listtext " + (isBullet(list) ? QByteArray("\\u8226\\'95") : number(list->itemNumber(block) + 1) + '.')
               + "\\tab}";
    out += "\\pard";
    const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        out += "\\qc";
    else if (align & Qt::AlignJustify)
        out += "\\qj";
    else if (align & Qt::AlignRight)
        out += "\\qr";
    else
        out += "\\ql";
    if (list)
        out += "\\ls" + number(int(m_lists.indexOf(list)) + 1) + "\\ilvl0\\fi-360\\li720";
    for (auto it = block.begin(); !it.atEnd(); ++it)
        run(out, it.fragment().text(), it.fragment().charFormat());
    out += "\\par\r\n";
}

void Writer::run(QByteArray &out, const QString &runText, const QTextCharFormat &format)
{
    out += "{\\f" + number(fontIndex(format));
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : m_defaultPoints;
    // \fs is in half points, rounded: 10.25 pt gives 20.5, which lround makes 21.
    out += "\\fs" + number(int(std::lround(points * 2)));
    // The reader knows only bold or not, so DemiBold and heavier are written as bold.
    if (format.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (format.fontItalic())
        out += "\\i";
    if (format.fontUnderline())
        out += "\\ul";
    if (format.fontStrikeOut())
        out += "\\strike";
    if (const int color = colorIndex(format))
        out += "\\cf" + number(color);
    // The space ends the last control word and is not part of the text.
    out += ' ';
    text(out, runText);
    out += '}';
}

void Writer::text(QByteArray &out, const QString &value)
{
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == '\n') {
            out += "\\line ";
        } else if (c == QChar::Nbsp) {
            out += "\\~";
        } else if (c == QChar::ObjectReplacementCharacter) {
            // An image pasted into the notes: RTF pictures are not written.
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c >= 0xA0 && c <= 0xFF) {
            static const char hex[] = "0123456789abcdef";
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c >= 0x80) {
            // \u takes a signed 16-bit number; the escaped ? is for readers without
            // Unicode (a bare one makes unrtf drop the word after it).
            out += "\\u" + number(qint16(c)) + "\\'3f";
        }
    }
}

int Writer::fontIndex(const QTextCharFormat &format) const
{
    const int index = m_fonts.indexOf(familyOf(format));
    // A family not in the table, an empty one among them, is written as font 0, the default.
    return index < 0 ? 0 : index;
}

int Writer::colorIndex(const QTextCharFormat &format) const
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush) || format.foreground().style() == Qt::NoBrush)
        return 0;
    // +1 skips the table's empty first entry.
    return int(m_colors.indexOf(format.foreground().color())) + 1;
}

} // namespace Rtf
