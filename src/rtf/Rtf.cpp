#include "rtf/Rtf.h"

#include "rtf/RtfCodePage.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QTextDocument>

namespace Rtf {

void read(const QByteArray &rtf, QTextDocument *document)
{
    // Notes that are not RTF at all (typed into the column by another tool)
    // are still shown, as plain text.
    if (!rtf.trimmed().startsWith("{\\rtf")) {
        document->setPlainText(printable(QString::fromUtf8(rtf), true));
        return;
    }
    Reader(document).read(rtf);
}

QByteArray write(const QTextDocument &document)
{
    return Writer(document).write();
}

} // namespace Rtf
