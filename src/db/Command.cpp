/*
 * Turns statement text with ":Name" parameters into a form the engine runs, executes it through a
 * Connection, and reads back rows. ParsedSql::parse splits the text once per setText; bind or
 * setParameters then supply one value per parameter occurrence. The static run checks the value
 * count and every value, then sends the statement one of two ways: on PostgreSQL the values are
 * formatted into the text by the driver, and elsewhere the '?' text is prepared and bound by
 * position. ResultSet converts each column through the dialect according to a kind fixed when the
 * result is built. Every failure reaches the caller as DbError through Connection::raise.
 */
#include "db/Command.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Values.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlDriver>
#include <QSqlRecord>

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The kind the schema gives a column name wins; only a name it reports as Unknown falls back to
// the kind of the driver's metatype.
FieldKind kindOf(const QSqlRecord &rec, int index)
{
    const FieldKind declared = Schema::columnKind(rec.fieldName(index));
    return declared != FieldKind::Unknown ? declared : Dialect::kindOfMetaType(rec.field(index).metaType().id());
}

} // namespace

// Single pass over the text. For example, "select :a, ':b' from t where x = :a::int" gives
// parameters [a, a], chunks ["select ", ", ':b' from t where x = ", "::int"] and positional
// "select ?, ':b' from t where x = ?::int". The quoted ":b" is not a parameter.
ParsedSql ParsedSql::parse(const QString &sql)
{
    ParsedSql out;
    out.positional.reserve(sql.size());
    int chunkStart = 0;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literals and quoted names pass through untouched.
            const int start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote inside a literal is an escaped quote, not its end. An
                    // unclosed quote runs to the end of the text and is copied whole.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            out.positional += sql.mid(start, i - start + 1);
            continue;
        }
        // A colon at the end of the text, or one followed by something other than a letter or
        // underscore, is copied as it stands.
        if (c == QLatin1Char(':') && i + 1 < n) {
            if (sql[i + 1] == QLatin1Char(':')) { // a PostgreSQL cast
                out.positional += QLatin1String("::");
                ++i;
                continue;
            }
            if (isNameStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                out.parameters << sql.mid(i + 1, j - i - 1);
                out.chunks << sql.mid(chunkStart, i - chunkStart);
                chunkStart = j;
                out.positional += QLatin1Char('?');
                // The loop's ++i resumes at the first character after the name. In ":a::int" that
                // is the cast's first colon.
                i = j - 1;
                continue;
            }
        }
        out.positional += c;
    }
    out.chunks << sql.mid(chunkStart);
    return out;
}

ResultSet::ResultSet(QSqlQuery query, const Connection &connection)
    : m_query(std::move(query)), m_connection(&connection), m_record(m_query.record())
{
    m_kinds.reserve(m_record.count());
    for (int i = 0; i < m_record.count(); ++i)
        m_kinds << kindOf(m_record, i);
}

bool ResultSet::next()
{
    // An error reported after the last row is thrown rather than taken as the end of the rows.
    if (m_query.next())
        return true;
    if (m_query.lastError().isValid())
        m_connection->raise(m_query);
    return false;
}

bool ResultSet::hasColumn(const QString &name) const
{
    return m_record.indexOf(name) >= 0;
}

int ResultSet::columnCount() const { return m_record.count(); }

QString ResultSet::columnName(int index) const { return m_record.fieldName(index); }

QVariant ResultSet::value(int index) const
{
    // The check uses m_kinds, which holds one entry per record column. The message counts columns
    // from 1.
    if (index < 0 || index >= m_kinds.size())
        throw DbError(QStringLiteral("The result has no column %1.").arg(index + 1));
    return m_connection->dialect().fromDb(m_query.value(index), m_kinds[index]);
}

QVariant ResultSet::value(const QString &name) const
{
    const int index = m_record.indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("The result has no column %1.").arg(name));
    return value(index);
}

void Command::setText(const QString &sql)
{
    m_text = sql;
    m_parsed = ParsedSql::parse(sql);
    m_values.clear();
}

void Command::bind(const QString &name, const QVariant &value)
{
    // Growing the list lets bind be called before any setParameters. A name may appear several
    // times, and every occurrence is filled, matched without regard to case.
    if (m_values.size() < m_parsed.parameters.size())
        m_values.resize(m_parsed.parameters.size());
    bool found = false;
    for (int i = 0; i < m_parsed.parameters.size(); ++i)
        if (m_parsed.parameters[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_values[i] = value;
            found = true;
        }
    if (!found)
        throw DbError(QStringLiteral("The statement has no parameter :%1.").arg(name));
}

QSqlQuery Command::run(const Connection &connection, const ParsedSql &sql, const QVariantList &values,
                       const QString &suffix)
{
    connection.ensureOpen();
    // A count mismatch is refused before anything reaches the engine. Each value is also checked
    // before the statement is sent.
    if (values.size() != sql.parameters.size())
        throw DbError(QStringLiteral("The statement has %1 parameters but %2 values were given.")
                          .arg(sql.parameters.size())
                          .arg(values.size()));
    for (const QVariant &v : values)
        Values::check(v);
    const Dialect &dialect = connection.dialect();
    QSqlDatabase db = connection.database();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    connection.countStatement();
    const StatementWatchdog::Scope watch(connection.watchdog());
    bool ok = false;
    // With no parameters the single chunk is the original text, so casts and colons reach the
    // engine unchanged.
    if (sql.parameters.isEmpty()) {
        ok = q.exec(sql.chunks.join(QString()) + suffix);
    } else if (connection.engine() == Engine::PostgreSQL) {
        // The driver would send these same literals after a PREPARE, and take
        // two more round trips; escaping is the driver's own.
        QString text = sql.chunks.front();
        for (int i = 0; i < values.size(); ++i) {
            const QVariant v = dialect.toDb(values[i]);
            // An invalid (NULL) value is given a string-typed field, so the driver can still
            // format it.
            QSqlField field(QString(), v.isValid() ? v.metaType() : QMetaType(QMetaType::QString));
            field.setValue(v);
            text += db.driver()->formatValue(field) + sql.chunks[i + 1];
        }
        ok = q.exec(text + suffix);
    } else {
        if (!q.prepare(sql.positional + suffix))
            connection.raise(q);
        for (const QVariant &v : values)
            q.addBindValue(dialect.toDb(v));
        ok = q.exec();
    }
    if (!ok)
        connection.raise(q);
    return q;
}

QSqlQuery Command::run(const QString &suffix)
{
    return run(m_connection, m_parsed, m_values, suffix);
}

int Command::execute()
{
    // setText clears the values, so a statement with parameters must be given values after each
    // setText, or the count check throws.
    QSqlQuery q = run();
    return q.numRowsAffected();
}

ResultSet Command::open()
{
    return ResultSet(run(), m_connection);
}

qint64 Command::executeInsert(const QString &idColumn)
{
    // The identity comes back from a "returning" clause added to the statement, so an insert made
    // by another session in the meantime cannot be confused with this one.
    if (m_connection.engine() == Engine::PostgreSQL) {
        // The exact answer for this insert, whatever other consoles insert meanwhile.
        QSqlQuery q = run(QStringLiteral(" returning ") + idColumn);
        if (q.next())
            return q.value(0).toLongLong();
        throw DbError(QStringLiteral("The database did not return the new %1.").arg(idColumn));
    }
    QSqlQuery q = run();
    // SQLite: the rowid of this connection's last insert, which is the key of
    // an INTEGER PRIMARY KEY table.
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        throw DbError(QStringLiteral("The database did not return the new %1.").arg(idColumn));
    return id.toLongLong();
}

int Command::execute(const QString &sql, const QVariantList &values)
{
    // setText clears any earlier values before the given ones are set.
    setText(sql);
    m_values = values;
    return execute();
}

ResultSet Command::open(const QString &sql, const QVariantList &values)
{
    setText(sql);
    m_values = values;
    return open();
}

QVariant Command::selectValue(const QString &sql, const QVariantList &values)
{
    ResultSet rs = open(sql, values);
    // A query error is thrown by next(). An empty result or a result with no columns gives an
    // invalid value.
    if (!rs.next() || rs.columnCount() == 0)
        return QVariant();
    return rs.value(0);
}

qint64 Command::executeInsert(const QString &sql, const QVariantList &values, const QString &idColumn)
{
    setText(sql);
    m_values = values;
    return executeInsert(idColumn);
}
