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

QString sourceName(const QIODevice &source)
{
    return deviceName(source, QStringLiteral("The source"));
}

// Reads a source to the end of its data, whatever its size says, counting
// against the limit as it goes: it never takes more than limit + 1 bytes, so
// an endless pipe costs no more memory than the largest value allowed.
class SourceReader
{
public:
    SourceReader(QIODevice &source, qint64 limit) : m_source(source), m_limit(limit) {}

    // Up to `size` bytes into `into`, fewer only at the end of the data.
    qint64 read(char *into, qint64 size)
    {
        size = qMin(size, m_limit + 1 - m_total);
        qint64 got = 0;
        while (got < size) {
            const qint64 n = m_source.read(into + got, size - got);
            if (n < 0 && failed())
                throw DbError(QStringLiteral("%1 cannot be read: %2").arg(sourceName(m_source), m_source.errorString()));
            if (n <= 0)
                break; // the end of the data
            got += n;
        }
        m_total += got;
        if (m_total > m_limit)
            throw DbError(tooLarge(sourceName(m_source), m_limit));
        return got;
    }

    // The next piece; empty at the end of the data.
    QByteArray piece()
    {
        QByteArray bytes(kPiece, Qt::Uninitialized);
        bytes.truncate(read(bytes.data(), kPiece));
        return bytes;
    }

    // Everything, in one buffer grown as the data comes; a regular file fills
    // the first one exactly, its last spare byte finding the end.
    QByteArray whole()
    {
        const qint64 known = m_source.isSequential() ? 0 : m_source.size() - m_source.pos();
        QByteArray bytes(qMin(m_limit + 1, known > 0 ? known + 1 : kPiece), Qt::Uninitialized);
        qint64 used = 0;
        for (;;) {
            if (used == bytes.size())
                bytes.resize(qMin(m_limit + 1, 2 * bytes.size()));
            const qint64 got = read(bytes.data() + used, bytes.size() - used);
            if (got == 0)
                break;
            used += got;
        }
        bytes.truncate(used);
        bytes.squeeze();
        return bytes;
    }

    // Nothing read from a source whose size says it holds something: storing
    // an empty value would lose the file unseen.
    void finish() const
    {
        if (m_total == 0 && !m_source.isSequential() && m_source.size() > 0)
            throw DbError(QStringLiteral("%1 yielded no data although its size is %2 bytes; nothing was stored.")
                              .arg(sourceName(m_source))
                              .arg(m_source.size()));
    }

private:
    bool failed() const
    {
        // A file answers -1 only when reading failed; a closed pipe or socket at its end.
        if (const auto *file = qobject_cast<const QFileDevice *>(&m_source))
            return file->error() != QFileDevice::NoError;
        return !m_source.isSequential();
    }

    QIODevice &m_source;
    const qint64 m_limit;
    qint64 m_total = 0;
};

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
    // PostgreSQL's limit on a field is 1 GiB including its header, kept a
    // little lower for the pieces' join on the server.
    return connection.engine() == Engine::PostgreSQL ? qint64(1000) * 1024 * 1024 : kSQLiteMaxSize;
}

QString tooLarge(const QString &what, qint64 limit)
{
    return QStringLiteral("%1 is too large: the database can store at most %2 bytes (%3 MB) in one value.")
        .arg(what)
        .arg(limit)
        .arg(limit / (1024 * 1024));
}

void store(Connection &connection, const QString &table, const QString &column, const QString &keyColumn,
           const QVariant &key, QIODevice &source, qint64 limit)
{
    if (limit < 0)
        limit = maxSize(connection);
    if (!source.isSequential() && source.size() > limit)
        throw DbError(tooLarge(sourceName(source), limit));
    SourceReader reader(source, limit);
    Command cmd(connection);
    Transaction tx(connection);
    int changed = 0;
    if (connection.engine() == Engine::PostgreSQL && !mayUseScratchTable(cmd)) {
        changed = cmd.execute(QStringLiteral("update %1 set %2 = ''::bytea where %3 = :Key").arg(table, column, keyColumn), {key});
        while (changed > 0) {
            const QByteArray piece = reader.piece();
            if (piece.isEmpty())
                break;
            cmd.execute(QStringLiteral("update %1 set %2 = %2 || :Piece where %3 = :Key").arg(table, column, keyColumn),
                        {piece, key});
        }
    } else if (connection.engine() == Engine::PostgreSQL) {
        // Pieces go to a scratch table and are joined on the server in one pass.
        cmd.execute(QStringLiteral("create temporary table velmora_pieces (seq integer, piece bytea) on commit drop"));
        for (int seq = 0;; ++seq) {
            const QByteArray piece = reader.piece();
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
        QByteArray bytes = reader.whole();
        if (bytes.isNull())
            bytes = QByteArray("", 0); // empty contents, not none
        changed = cmd.execute(QStringLiteral("update %1 set %2 = :Bytes where %3 = :Key").arg(table, column, keyColumn),
                              {bytes, key});
    }
    if (changed == 0)
        throw DbError(QStringLiteral("The row to store the contents in no longer exists."));
    reader.finish();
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
