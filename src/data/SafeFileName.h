#pragma once

#include <QString>

// An attachment's stored name as a file name that stays inside the folder it
// is written to: another console may have stored any text there, folder parts
// and "..", characters no file system takes, or nothing at all.
QString safeFileName(const QString &storedName);

// An attachment's stored name as it is shown: without the bidirectional
// controls (U+202E and the like) that make a name read as another, as
// "invoice\u202Efdp.exe" shows as "invoiceexe.pdf".
QString shownFileName(const QString &storedName);
