/*
 * Writes through QSaveFile in three steps: open, let the caller fill, then commit. A false from
 * fill cancels the write; a failed open or commit throws DbError with the file's error text.
 */
#include "db/SafeFile.h"

#include "db/DbError.h"

#include <QSaveFile>

namespace SafeFile {

bool replace(const QString &path, const std::function<bool(QIODevice &)> &fill)
{
    QSaveFile file(path);
    auto failed = [&] {
        return DbError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    if (!fill(file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        throw failed();
    return true;
}

} // namespace SafeFile
