#pragma once

#include <QByteArray>

class QTextDocument;

// Notes are kept as RTF documents, so any word processor can read them.
namespace Rtf {

// Fills the document from an RTF text. Never fails: what cannot be understood
// is skipped and the readable text is kept. Loading leaves nothing to undo.
void read(const QByteArray &rtf, QTextDocument *document);

// The document as an RTF text.
QByteArray write(const QTextDocument &document);

} // namespace Rtf
