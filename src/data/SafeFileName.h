#pragma once

#include <QString>

// An attachment's stored name as a file name that stays inside the folder it
// is written to: another console may have stored any text there, folder parts
// and "..", characters no file system takes, or nothing at all.
QString safeFileName(const QString &storedName);
