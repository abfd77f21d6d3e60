#include "rtf/Rtf.h"

#include "rtf/RtfCodePage.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QTextDocument>

namespace Rtf {

void read(const QByteArray &rtf, QTextDocument *document)
{
    // Loading is no edit of the user's: Undo must never take it back and
    // leave the notes empty, to be stored so.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // Notes that are not RTF at all (typed into the column by another tool)
    // are still shown, as plain text.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        document->setPlainText(printable(QString::fromUtf8(rtf), true));
    else
        Reader(document).read(rtf);
    document->setUndoRedoEnabled(undo);
}

QByteArray write(const QTextDocument &document)
{
    return Writer(document).write();
}

} // namespace Rtf
