#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes a file whole or not at all: the bytes go to a file beside the target,
// which is renamed over it only when complete, so a failed write never leaves
// a truncated file in place of the old one.
namespace SafeFile {

// `fill` writes the contents; answering false abandons the write and leaves
// the target as it was (replace then answers false too). Throws DbError.
bool replace(const QString &path, const std::function<bool(QIODevice &)> &fill);

} // namespace SafeFile
