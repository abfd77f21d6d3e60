// The reader's tables: fonts, colours and lists.
#include "rtf/RtfReader.h"

#include "rtf/RtfCodePage.h"

namespace Rtf {

namespace {

constexpr int BulletFormat = 23; // \levelnfc of a bulleted list
// Name bytes and decoded name characters past 256 are dropped.
constexpr int MaxNameLength = 256;

} // namespace

void Reader::tableWord(const QByteArray &w, bool hasParam, int param)
{
    switch (top().destination) {
    case Destination::FontTable:
        if (w == "f") {
            m_tableFont = param;
            m_tableName.clear();
            m_tableNameText.clear();
        } else if (w == "fcharset") {
            Font &font = m_fonts[m_tableFont];
            font.charset = param;
            font.codePage = codePageOfCharset(param);
        } else if (w == "cpg" && param > 0) {
            m_fonts[m_tableFont].codePage = param;
        }
        break;
    case Destination::ColorTable:
        if (w == "red" || w == "green" || w == "blue") {
            // Components are held to 0..255: \red300 reads as 255.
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

// A font name's character outside its code page, as our own writer puts it.
void Reader::tableUnicode(int value)
{
    const Font &font = m_fonts[m_tableFont];
    m_tableNameText += decode(m_tableName, font.codePage ? font.codePage : m_ansiCodePage);
    m_tableName.clear();
    if (value < 0)
        value += 65536;
    if (value >= 0 && value <= 0xFFFF && m_tableNameText.size() < MaxNameLength)
        m_tableNameText += QChar(char16_t(value));
    m_skipChars = top().unicodeSkip;
}

void Reader::tableText(const QByteArray &data)
{
    for (const char c : data) {
        if (top().destination == Destination::ColorTable) {
            if (c == ';') {
                // Each ; ends a colour; an entry without components, like the first one the writer
                // emits, becomes an invalid QColor, the default colour.
                m_colors << (m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
        } else if (c == ';') {
            Font &font = m_fonts[m_tableFont];
            font.name = printable(m_tableNameText + decode(m_tableName, font.codePage ? font.codePage : m_ansiCodePage))
                            .trimmed();
            // Only a charset 2 font named Symbol, in any case, is read as the Symbol font.
            font.symbol = font.charset == 2 && font.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
            m_tableName.clear();
            m_tableNameText.clear();
        } else if (m_tableName.size() < MaxNameLength) {
            m_tableName += c;
        }
    }
}

} // namespace Rtf
