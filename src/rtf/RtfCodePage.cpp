#include "rtf/RtfCodePage.h"

#include <QStringDecoder>

#include <map>
#include <memory>

namespace Rtf {

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 134: return 936;   // GB2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Eastern European
    case 254: return 437;   // PC 437
    default: return 0;
    }
}

namespace {

QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

QStringDecoder *decoderFor(int codePage)
{
    // Decoders are costly to make; a document uses few code pages.
    static std::map<int, std::unique_ptr<QStringDecoder>> decoders;
    auto &slot = decoders[codePage];
    if (!slot) {
        slot = std::make_unique<QStringDecoder>(codecName(codePage).constData(), QStringConverter::Flag::Stateless);
        if (!slot->isValid())
            slot.reset();
    }
    return slot.get();
}

// Windows-1252 by hand, for a Qt built without the ICU codecs.
QString decode1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        text += (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString printable(const QString &text, bool keepLineFeeds)
{
    QString clean;
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += text.at(++i);
        } else if (c.isSurrogate()) {
            clean += QChar::ReplacementCharacter;
        } else if (c == QChar::ObjectReplacementCharacter) {
            // stands for an embedded object, which a text alone cannot hold
        } else if ((u >= 0x20 && (u < 0x7F || u > 0x9F)) || u == '\t' || (keepLineFeeds && u == '\n')) {
            clean += c;
        }
    }
    return clean;
}

QString decode(const QByteArray &bytes, int codePage)
{
    if (codePage != 1252) {
        if (QStringDecoder *decoder = decoderFor(codePage))
            return decoder->decode(bytes);
    }
    return decode1252(bytes);
}

} // namespace Rtf
