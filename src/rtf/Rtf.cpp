#include "rtf/Rtf.h"

#include <QTextDocument>

// Plain text only for now; the full reader and writer replace this.
namespace Rtf {

void read(const QByteArray &rtf, QTextDocument *document)
{
    QString text;
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            int j = i + 1;
            while (j < rtf.size() && QChar::isLetter(uchar(rtf.at(j))))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            if (word == "par")
                text += QLatin1Char('\n');
            while (j < rtf.size() && (QChar::isDigit(uchar(rtf.at(j))) || rtf.at(j) == '-'))
                ++j;
            if (j < rtf.size() && rtf.at(j) == ' ')
                ++j;
            i = j - 1;
        } else if (c != '\r' && c != '\n' && depth <= 1) {
            text += QLatin1Char(c);
        }
    }
    document->setPlainText(text);
}

QByteArray write(const QTextDocument &document)
{
    QByteArray out = "{\\rtf1\\ansi ";
    const QString text = document.toPlainText();
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            out += "\\par ";
        else if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            out += '\\' + QByteArray(1, char(ch.unicode()));
        else if (ch.unicode() < 128)
            out += char(ch.unicode());
        else
            out += "\\u" + QByteArray::number(qint16(ch.unicode())) + '?';
    }
    out += '}';
    return out;
}

} // namespace Rtf
