#pragma once

#include <QString>
#include <QVariant>

class Connection;
class QIODevice;

// Large objects moved between a column and a device. On PostgreSQL the bytes
// travel in pieces, since its driver turns a value into escaped text many
// times its size; SQLite takes and gives a value whole at about its own size.
namespace Blob {

// SQLite refuses a row of more than 10^9 bytes, the value's neighbours and the
// row's header included (1,038 bytes at most in ATTACHMENTS); this leaves room
// for them.
constexpr qint64 kSQLiteMaxSize = 999990000;

// The largest value the engine takes in one column; a larger source is refused
// before any of it is read.
qint64 maxSize(const Connection &connection);

// Replaces the column of the row whose key equals `key` with everything the
// device yields up to the end of its data, also when its size is unknown (a
// pipe) or reads as 0 (a /proc file). A source past `limit` bytes (-1: the
// engine's maxSize) is refused once limit + 1 bytes were read; an empty
// result from a source whose size says otherwise is refused too. All or
// nothing; throws DbError.
void store(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
           const QVariant &key, QIODevice &source, qint64 limit = -1);

// The refusal of a source larger than `limit` bytes.
QString tooLarge(const QString &what, qint64 limit);

// Writes the column of that row whole to the device; NULL writes nothing.
// Answers false when there is no such row. Throws DbError.
bool load(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
          const QVariant &key, QIODevice &target);

} // namespace Blob
