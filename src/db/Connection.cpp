#include "db/Connection.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/EngineFailure.h"
#include "db/PgHandle.h"
#include "db/SslOptions.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("velmora-%1").arg(counter.fetchAndAddRelaxed(1));
}

constexpr int kConnectTimeoutSeconds = 5;
// A server that hangs outright is given up on this long after its own
// statement timeout would have ended the statement.
constexpr int kHangGraceSeconds = 2;

// A number of seconds the connection string names, or `fallback` when it names none.
int secondsFrom(const ConnectionString &cs, const QString &key, int fallback, int most)
{
    if (!cs.contains(key))
        return fallback;
    bool ok = false;
    const int seconds = cs.value(key).trimmed().toInt(&ok);
    if (!ok || seconds < 1 || seconds > most)
        throw DbError(QStringLiteral("The %1 \"%2\" in the connection string is not a number of seconds from 1 to %3.")
                          .arg(key, cs.value(key))
                          .arg(most));
    return seconds;
}

const QString kLostText = QStringLiteral("The connection to the database was lost.");

} // namespace

Connection::Connection(QObject *parent) : QObject(parent), m_name(nextConnectionName()) {}

Connection::~Connection()
{
    for (Dataset *ds : std::as_const(m_datasets))
        ds->m_connection = nullptr;
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::open(const QString &userName, const QString &password)
{
    close();
    ConnectionString cs;
    QString why;
    if (m_connectionString.trimmed().isEmpty())
        throw DbError(QStringLiteral("No connection string was given."));
    if (!ConnectionString::parse(m_connectionString, &cs, &why))
        throw DbError(why);

    const Engine engine = cs.engine();
    QSqlDatabase db;
    int connectTimeout = kConnectTimeoutSeconds;
    switch (engine) {
    case Engine::SQLite: {
        const QString path = cs.value(QStringLiteral("Data Source"));
        if (path.trimmed().isEmpty())
            throw DbError(QStringLiteral("The connection string names no database file (Data Source)."));
        const QFileInfo info(path);
        // Opening a missing file would create an empty one; a team database is
        // never created by logging in.
        if (!info.exists())
            throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(path));
        if (!info.isFile())
            throw DbError(QStringLiteral("\"%1\" is not a database file.").arg(path));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Another console's write is waited for this long, then reported busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        break;
    }
    case Engine::PostgreSQL: {
        const QString database = cs.value(QStringLiteral("Database"));
        if (database.isEmpty())
            throw DbError(QStringLiteral("The connection string names no database (Database)."));
        // A large team's reports may need longer than the default; a slow
        // network a longer login.
        m_statementTimeout = secondsFrom(cs, QStringLiteral("Command Timeout"), m_defaultStatementTimeout, 86400);
        connectTimeout = secondsFrom(cs, QStringLiteral("Connect Timeout"), kConnectTimeoutSeconds, 600);
        // Encrypted as the string asks; otherwise libpq's own default (prefer).
        const QString ssl = SslOptions::connectOptions(cs);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(cs.value(QStringLiteral("Host")));
        const QString port = cs.value(QStringLiteral("Port"));
        if (!port.isEmpty()) {
            bool ok = false;
            const int p = port.toInt(&ok);
            if (!ok || p <= 0 || p > 65535) {
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw DbError(QStringLiteral("The port \"%1\" in the connection string is not a port number.").arg(port));
            }
            db.setPort(p);
        }
        db.setDatabaseName(database);
        if (cs.contains(QStringLiteral("User ID"))) {
            db.setUserName(cs.value(QStringLiteral("User ID")));
            // A password kept out of the settings is the one typed at login.
            db.setPassword(cs.contains(QStringLiteral("Password")) ? cs.value(QStringLiteral("Password")) : password);
        } else {
            db.setUserName(userName);
            db.setPassword(password);
        }
        // A server that does not answer is given up on within seconds; the
        // window is waiting meanwhile.
        // Keepalives find a server that went away while the console was idle.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=30;"
                                            "keepalives_interval=10;keepalives_count=3")
                                 .arg(connectTimeout)
                             + (ssl.isEmpty() ? QString() : QLatin1Char(';') + ssl));
        break;
    }
    case Engine::None:
        if (cs.provider().isEmpty())
            throw DbError(QStringLiteral("The connection string names no Provider (SQLite or PostgreSQL)."));
        throw DbError(QStringLiteral("The provider \"%1\" is not known. Use SQLite or PostgreSQL.").arg(cs.provider()));
    }

    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(QStringLiteral("The database driver for %1 is not installed.").arg(ConnectionString::providerName(engine)));
    }
    if (!db.open()) {
        DbError error = DbError::fromSql(db.lastError(), QStringLiteral("The database could not be opened."));
        if (engine == Engine::PostgreSQL) {
            const QString server = (db.hostName().isEmpty() ? QStringLiteral("(local)") : db.hostName())
                + (db.port() > 0 ? QStringLiteral(":%1").arg(db.port()) : QString());
            const QString plain = EngineFailure::connectFailure(server, db.databaseName(), error.text(), connectTimeout);
            if (!plain.isEmpty()) {
                // libpq indents its hint with a tab, which a message box shows as a wide gap.
                QStringList engineLines = error.text().split(QLatin1Char('\n'));
                for (QString &line : engineLines)
                    line = line.trimmed();
                error = DbError(plain + QStringLiteral("\n\n") + engineLines.join(QLatin1Char('\n')), error.nativeCode());
            }
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw error;
    }
    m_dialect = Dialect(engine);
    m_txDepth = 0;
    m_lostSaid = false;
    m_opened = true;
    if (engine == Engine::SQLite)
        run(QStringLiteral("PRAGMA foreign_keys = ON"));
    else {
        m_watchdog.attach(database(), m_statementTimeout + kHangGraceSeconds);
        run(QStringLiteral("set statement_timeout = %1").arg(m_statementTimeout * 1000));
    }
}

void Connection::createSQLiteFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw DbError(QStringLiteral("\"%1\" is not a file.").arg(path));
    if (!info.absoluteDir().exists())
        throw DbError(QStringLiteral("The folder \"%1\" does not exist.").arg(info.absolutePath()));
    const QString name = nextConnectionName();
    QString failure;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(path);
        if (!raw.open()) {
            failure = raw.lastError().text();
        } else {
            // SQLite writes the file only once something is stored.
            QSqlQuery q(raw);
            if (!q.exec(QStringLiteral("PRAGMA user_version = 0")))
                failure = q.lastError().text();
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("The database file \"%1\" could not be created.\n%2").arg(path, failure));
}

bool Connection::probeWritable()
{
    ensureOpen();
    if (engine() == Engine::SQLite) {
        // The journal is written beside the file: both must be writable.
        const QFileInfo file(database().databaseName());
        return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    }
    QSqlQuery q(database());
    countStatement();
    const StatementWatchdog::Scope watch(m_watchdog);
    if (!q.exec(QStringLiteral("select current_setting('transaction_read_only'), has_table_privilege('hours', 'INSERT')")) || !q.next())
        raise(q);
    return q.value(0).toString() != QLatin1String("on") && q.value(1).toBool();
}

void Connection::close()
{
    m_watchdog.detach();
    m_opened = false;
    m_readOnly = false;
    m_damaged = false;
    for (Dataset *ds : std::as_const(m_datasets))
        ds->close();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = database();
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_txDepth = 0;
}

void Connection::raise(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    const QString code = error.nativeErrorCode();
    // 57P01..57P03, 08xxx: the server went away. Qt then reports later failures
    // as "no error" with an empty text.
    if (m_watchdog.fired()) {
        // Our own watchdog closed the socket: the server hangs.
        noteLost();
        // Named with the limit the user set, not with the watchdog's grace.
        throw DbError(EngineFailure::noAnswer(m_statementTimeout) + QStringLiteral("\n\n") + kLostText, QStringLiteral("velmora:timeout"));
    }
    const bool lost = code.startsWith(QLatin1String("57P")) || code.startsWith(QLatin1String("08"))
        || (error.type() == QSqlError::NoError && error.text().trimmed().isEmpty()) || !isOpen();
    if (lost) {
        noteLost();
        const QString engineText = error.databaseText().trimmed();
        throw DbError(engineText.isEmpty() ? kLostText : kLostText + QLatin1Char('\n') + engineText, code);
    }
    if (engine() == Engine::PostgreSQL && code == QLatin1String("57014")) {
        const QString engineText = error.databaseText().trimmed();
        // Waiting that long for a row another console holds is no sign of a
        // server that does not answer.
        throw DbError((EngineFailure::waitedForLock(engineText, query.lastQuery()) ? EngineFailure::itemInUse()
                                                                                   : EngineFailure::noAnswer(m_statementTimeout))
                          + QStringLiteral("\n\n") + engineText,
                      code);
    }
    const DbError raw = DbError::fromSql(error);
    // Plain words first; the engine's own text follows for the administrator.
    QString plain = EngineFailure::plainWords(engine(), error, query.lastQuery());
    using EngineFailure::Kind;
    const Kind kind = EngineFailure::kindOf(engine(), code, error.databaseText());
    if (engine() == Engine::SQLite) {
        if (kind == Kind::Damaged || kind == Kind::NotADatabase) {
            noteDamaged();
            plain = EngineFailure::stoppedWriting();
        } else if (kind == Kind::ReadOnly && m_damaged) {
            plain = EngineFailure::stoppedWriting();
        }
    }
    // A refusal by the server's rights is all the user needs to read.
    if (!plain.isEmpty() && (kind == Kind::ServerRefused || kind == Kind::Permission))
        throw DbError(plain, raw.nativeCode());
    if (!plain.isEmpty())
        throw DbError(plain + QStringLiteral("\n\n") + raw.text(), raw.nativeCode());
    throw raw;
}

void Connection::noteDamaged() const
{
    if (m_damaged)
        return;
    m_damaged = true;
    // Writes to a damaged file can spread the damage: from now on the engine
    // refuses every write, whichever way it comes.
    QSqlQuery q(database());
    countStatement();
    q.exec(QStringLiteral("PRAGMA query_only = 1"));
}

QString Connection::whyReadOnly() const
{
    return m_damaged ? EngineFailure::stoppedWriting() : EngineFailure::readOnly();
}

void Connection::ensureOpen() const
{
    if (isOpen())
        return;
    throw DbError(m_opened ? kLostText : QStringLiteral("The database is not connected."));
}

void Connection::noteLost() const
{
    if (m_lostSaid)
        return;
    m_lostSaid = true;
    emit const_cast<Connection *>(this)->connectionLost();
}

bool Connection::checkAlive()
{
    if (!isOpen()) {
        if (m_opened)
            noteLost();
        return false;
    }
    if (engine() != Engine::PostgreSQL)
        return true;
    PGconn *conn = pgConnectionOf(database());
    if (!conn)
        return true;
    // libpq sees the closed socket only on a read after the farewell message
    // was taken in, so a few reads; each answers at once, nothing is sent.
    for (int i = 0; i < 3 && PQstatus(conn) == CONNECTION_OK; ++i)
        if (!PQconsumeInput(conn))
            break;
    if (PQstatus(conn) == CONNECTION_OK)
        return true;
    noteLost();
    return false;
}

void Connection::run(const QString &sql)
{
    QSqlQuery q(database());
    countStatement();
    const StatementWatchdog::Scope watch(m_watchdog);
    if (!q.exec(sql))
        raise(q);
}

void Connection::begin()
{
    ensureOpen();
    if (m_txDepth++ > 0)
        return;
    try {
        run(engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } catch (...) {
        m_txDepth = 0;
        throw;
    }
    m_txFailed = false;
}

void Connection::commit()
{
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0)
        return;
    if (m_txFailed) {
        run(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("The change was undone because a part of it failed."));
    }
    try {
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite keeps the transaction open after a failed COMMIT.
        try {
            run(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

void Connection::rollback()
{
    if (m_txDepth <= 0)
        return;
    if (--m_txDepth > 0) {
        // An inner scope failed: the outer one must not commit half of it.
        m_txFailed = true;
        return;
    }
    if (isOpen())
        run(QStringLiteral("ROLLBACK"));
}

void Connection::attach(Dataset *dataset)
{
    if (!m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void Connection::detach(Dataset *dataset)
{
    m_datasets.removeAll(dataset);
}
