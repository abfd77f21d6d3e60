#pragma once

#include <QByteArray>
#include <QString>

namespace Rtf {

// The Windows code page that a font's \fcharset implies; 0 when the charset
// names none (the document's \ansicpg then applies).
int codePageOfCharset(int charset);

// Bytes of a Windows code page as text. An unknown code page reads as 1252,
// the page nearly every RTF writer declares.
QString decode(const QByteArray &bytes, int codePage);

// The text without control characters (tab and, when kept, line feed aside)
// and object placeholders, with unpaired surrogates replaced: none of these
// belongs in notes.
QString printable(const QString &text, bool keepLineFeeds = false);

} // namespace Rtf
