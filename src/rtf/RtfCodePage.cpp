#include "rtf/RtfCodePage.h"

#include <QList>
#include <QStringDecoder>

#include <map>
#include <memory>

namespace Rtf {

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 77: return 10000;  // Mac Roman
    case 78: return 10001;  // Mac Japanese
    case 79: return 10003;  // Mac Korean
    case 80: return 10008;  // Mac Simplified Chinese
    case 81: return 10002;  // Mac Traditional Chinese
    case 83: return 10005;  // Mac Hebrew
    case 84: return 10004;  // Mac Arabic
    case 85: return 10006;  // Mac Greek
    case 86: return 10081;  // Mac Turkish
    case 87: return 10021;  // Mac Thai
    case 88: return 10029;  // Mac Central European
    case 89: return 10007;  // Mac Cyrillic
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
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
    case 255: return 850;   // OEM
    default: return 0;
    }
}

namespace {

// The names a codec may go by, for code pages whose number is not part of it.
QList<QByteArray> codecNames(int codePage)
{
    switch (codePage) {
    case 708: return {"ASMO-708"};
    case 10000: return {"macintosh"};
    // Apple's Chinese and Korean pages are these double-byte sets with a few
    // single bytes of their own.
    case 10002: return {"Big5"};
    case 10003: return {"windows-949"};
    case 10008: return {"GBK"};
    case 10006: return {"x-mac-greek"};
    case 10007:
    case 10017: return {"x-mac-cyrillic"}; // Apple's Cyrillic is its Ukrainian page since Mac OS 9
    case 10029: return {"x-mac-centraleurroman"};
    case 10081: return {"x-mac-turkish"};
    case 20932:
    case 51932: return {"EUC-JP"};
    case 28591: return {"ISO-8859-1"};
    case 50220:
    case 50221:
    case 50222: return {"ISO-2022-JP"};
    case 50225: return {"ISO-2022-KR"};
    case 51936: return {"GB2312"};
    case 51949: return {"EUC-KR"};
    case 52936: return {"HZ-GB-2312"};
    case 54936: return {"GB18030"};
    case 65000: return {"UTF-7"};
    case 65001: return {"UTF-8"};
    default: break;
    }
    const QByteArray number = QByteArray::number(codePage);
    return {"windows-" + number, "cp" + number};
}

QStringDecoder *decoderFor(int codePage)
{
    if (codePage <= 0 || codePage > 65535)
        return nullptr;
    // Decoders are costly to make; a document uses few code pages. A code
    // page no codec knows is remembered as such.
    static std::map<int, std::unique_ptr<QStringDecoder>> decoders;
    const auto known = decoders.find(codePage);
    if (known != decoders.end())
        return known->second.get();
    std::unique_ptr<QStringDecoder> decoder;
    for (const QByteArray &name : codecNames(codePage)) {
        decoder = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (decoder->isValid())
            break;
        decoder.reset();
    }
    return (decoders[codePage] = std::move(decoder)).get();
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

// Mac Japanese: Shift JIS, with Apple's own characters on single bytes that
// Shift JIS leaves unused.
QString decodeMacJapanese(const QByteArray &bytes, QStringDecoder &shiftJis)
{
    QString text;
    QByteArray run;
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        char16_t apple = 0;
        switch (b) {
        case 0x80: apple = u'\\'; break;
        case 0xA0: apple = 0x00A0; break;
        case 0xFD: apple = 0x00A9; break;
        case 0xFE: apple = 0x2122; break;
        case 0xFF: apple = 0x2026; break;
        default: break;
        }
        if (apple) {
            text += shiftJis.decode(run);
            run.clear();
            text += QChar(apple);
            continue;
        }
        run += char(b);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < bytes.size())
            run += bytes.at(++i);
    }
    return text + shiftJis.decode(run);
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

bool canDecode(int codePage)
{
    return codePage == 1252 || decoderFor(codePage == 10001 ? 932 : codePage) != nullptr;
}

QString decode(const QByteArray &bytes, int codePage)
{
    if (codePage == 10001) {
        if (QStringDecoder *shiftJis = decoderFor(932))
            return decodeMacJapanese(bytes, *shiftJis);
    } else if (codePage != 1252) {
        if (QStringDecoder *decoder = decoderFor(codePage))
            return decoder->decode(bytes);
    }
    return decode1252(bytes);
}

} // namespace Rtf
