#pragma once

#include <QString>
#include <QVariant>

class Connection;
class QIODevice;

// Large objects moved between a column and a device. On PostgreSQL the bytes
// travel in pieces, since its driver turns a value into escaped text many
// times its size; SQLite takes and gives a value whole at about its own size.
namespace Blob {

// The largest value the engine takes in one column; a larger source is refused
// before any of it is read.
qint64 maxSize(const Connection &connection);

// Replaces the column of the row whose key equals `key` with everything the
// device yields. All or nothing; throws DbError.
void store(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
           const QVariant &key, QIODevice &source);

// Writes the column of that row whole to the device; NULL writes nothing.
// Answers false when there is no such row. Throws DbError.
bool load(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
          const QVariant &key, QIODevice &target);

} // namespace Blob
