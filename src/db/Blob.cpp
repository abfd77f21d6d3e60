#include "db/Blob.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

#include <QIODevice>

namespace Blob {

namespace {

constexpr qint64 kPiece = 4 * 1024 * 1024;

QString deviceName(const QIODevice &device, const QString &otherwise)
{
    // A saved copy is named by the file it replaces, not its temporary twin.
    if (const auto *file = qobject_cast<const QFileDevice *>(&device))
        if (!file->fileName().isEmpty())
            return QStringLiteral("\"%1\"").arg(file->fileName());
    return otherwise;
}

QByteArray readPiece(QIODevice &source, qint64 size)
{
    QByteArray piece = source.read(size);
    if (piece.isNull() && !source.atEnd())
        throw DbError(QStringLiteral("%1 cannot be read: %2").arg(deviceName(source, QStringLiteral("The source")), source.errorString()));
    return piece;
}

void write(QIODevice &target, const QByteArray &bytes)
{
    errno = 0;
    if (target.write(bytes) == bytes.size())
        return;
    const int cause = errno;
    QString why = target.errorString();
    if (cause == ENOSPC || cause == EDQUOT)
        why = QStringLiteral("the disk is full. Free some space and try again");
    else if ((why.isEmpty() || why == QLatin1String("Unknown error")) && cause != 0)
        why = QString::fromLocal8Bit(std::strerror(cause));
    throw DbError(QStringLiteral("%1 cannot be written: %2.").arg(deviceName(target, QStringLiteral("The copy")), why));
}

// Whether this role may create temporary tables; a role that may not stores
// piece by piece into the column itself, which costs the server more copying.
bool mayUseScratchTable(Command &cmd)
{
    return cmd.selectValue(QStringLiteral("select has_database_privilege(current_database(), 'TEMPORARY')")).toBool();
}

} // namespace

qint64 maxSize(const Connection &connection)
{
    // SQLite's default limit on a value (SQLITE_MAX_LENGTH); PostgreSQL's on a
    // field is 1 GiB including its header, kept a little lower for the pieces'
    // join on the server.
    return connection.engine() == Engine::PostgreSQL ? qint64(1000) * 1024 * 1024 : qint64(1000000000);
}

void store(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
           const QVariant &key, QIODevice &source)
{
    const qint64 limit = maxSize(connection);
    if (!source.isSequential() && source.size() > limit)
        throw DbError(QStringLiteral("%1 is %2 bytes; the database can store at most %3 bytes (%4 MB) in one value.")
                          .arg(deviceName(source, QStringLiteral("The source")))
                          .arg(source.size())
                          .arg(limit)
                          .arg(limit / (1024 * 1024)));
    Command cmd(connection);
    Transaction tx(connection);
    int changed = 0;
    if (connection.engine() == Engine::PostgreSQL && !mayUseScratchTable(cmd)) {
        changed = cmd.execute(QStringLiteral("update %1 set %2 = ''::bytea where %3 = :Key").arg(table, column, keyColumn), {key});
        while (changed > 0 && !source.atEnd()) {
            const QByteArray piece = readPiece(source, kPiece);
            if (piece.isEmpty())
                break;
            cmd.execute(QStringLiteral("update %1 set %2 = %2 || :Piece where %3 = :Key").arg(table, column, keyColumn),
                        {piece, key});
        }
    } else if (connection.engine() == Engine::PostgreSQL) {
        // Pieces go to a scratch table and are joined on the server in one pass.
        cmd.execute(QStringLiteral("create temporary table velmora_pieces (seq integer, piece bytea) on commit drop"));
        for (int seq = 0; !source.atEnd(); ++seq) {
            const QByteArray piece = readPiece(source, kPiece);
            if (piece.isEmpty())
                break;
            cmd.execute(QStringLiteral("insert into velmora_pieces (seq, piece) values (:Seq, :Piece)"), {seq, piece});
        }
        changed = cmd.execute(QStringLiteral("update %1 set %2 = coalesce((select string_agg(piece, ''::bytea order by seq) "
                                             "from velmora_pieces), ''::bytea) where %3 = :Key")
                                  .arg(table, column, keyColumn),
                              {key});
        cmd.execute(QStringLiteral("drop table velmora_pieces"));
    } else {
        QByteArray bytes = source.readAll();
        if (source.isReadable() && !source.atEnd())
            throw DbError(QStringLiteral("%1 cannot be read: %2").arg(deviceName(source, QStringLiteral("The source")), source.errorString()));
        if (bytes.isNull())
            bytes = QByteArray("", 0); // empty contents, not none
        changed = cmd.execute(QStringLiteral("update %1 set %2 = :Bytes where %3 = :Key").arg(table, column, keyColumn),
                              {bytes, key});
    }
    if (changed == 0)
        throw DbError(QStringLiteral("The row to store the contents in no longer exists."));
    tx.commit();
}

bool load(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
          const QVariant &key, QIODevice &target)
{
    Command cmd(connection);
    if (connection.engine() != Engine::PostgreSQL) {
        ResultSet rs = cmd.open(QStringLiteral("select %1 from %2 where %3 = :Key").arg(column, table, keyColumn), {key});
        if (!rs.next())
            return false;
        write(target, rs.value(0).toByteArray());
        return true;
    }
    // One snapshot for all pieces, so they belong to the same value.
    Transaction tx(connection);
    ResultSet size = cmd.open(QStringLiteral("select octet_length(%1) from %2 where %3 = :Key").arg(column, table, keyColumn), {key});
    if (!size.next())
        return false;
    const qint64 total = size.value(0).toLongLong();
    for (qint64 from = 0; from < total; from += kPiece) {
        const QVariant piece = cmd.selectValue(QStringLiteral("select substring(%1 from :From for :Length) from %2 where %3 = :Key")
                                                   .arg(column, table, keyColumn),
                                               {from + 1, kPiece, key});
        if (!piece.isValid())
            throw DbError(QStringLiteral("The contents were deleted while they were read."));
        write(target, piece.toByteArray());
    }
    tx.commit();
    return true;
}

} // namespace Blob
