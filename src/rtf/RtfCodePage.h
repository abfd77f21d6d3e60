#pragma once

#include <QByteArray>
#include <QString>

namespace Rtf {

// The code page that a font's \fcharset implies; 0 when the charset names
// none (the document's \ansicpg then applies). Charset 0 is Windows-1252,
// whatever the document's code page.
int codePageOfCharset(int charset);

// Whether bytes of a Windows code page can be read here.
bool canDecode(int codePage);

// Bytes of a Windows code page as text. A code page that cannot be read
// reads as 1252, the page nearly every RTF writer declares.
QString decode(const QByteArray &bytes, int codePage);

// The text without control characters (tab and, when kept, line feed aside)
// and object placeholders, with unpaired surrogates replaced: none of these
// belongs in notes.
QString printable(const QString &text, bool keepLineFeeds = false);

} // namespace Rtf
