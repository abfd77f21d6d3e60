#pragma once

#include "db/ConnectionString.h"
#include "db/Dialect.h"
#include "db/StatementWatchdog.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class Dataset;
class QSqlQuery;

// The one database connection. Never prompts; opened read-write. Closing it
// closes every dataset that reads through it.
class Connection : public QObject
{
    Q_OBJECT
public:
    // How long a save waits for another console's write on SQLite.
    static constexpr int kBusyTimeoutMs = 3000;

    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text) { m_connectionString = text; }
    const QString &connectionString() const { return m_connectionString; }

    // Opens the database the connection string names. The embedded engine
    // (SQLite) needs no credentials; a server engine logs in with userName and
    // password unless the connection string names its own "User ID" (then with
    // the string's "Password", or this password where it holds none). Throws
    // DbError with a text for the user; the connection stays closed then.
    void open(const QString &userName = {}, const QString &password = {});
    void close();
    bool isOpen() const;

    // Makes a new, empty SQLite database file, the one place a file is created:
    // opening never creates one. Throws DbError.
    static void createSQLiteFile(const QString &path);

    // Set when the database is found read-only for this user at login: edits
    // are refused with one message before the user types.
    // A SQLite file found damaged while working is read-only from then on.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly || m_damaged; }
    // Why edits are refused: no write access, or a damaged file.
    QString whyReadOnly() const;
    // Whether the database takes changes from this user (file and folder
    // writable; a server not read-only and granting inserts). Throws DbError.
    bool probeWritable();

    // The longest a statement may run on the server (from the next opening,
    // unless the connection string names its own "Command Timeout"); past it,
    // and past a short grace for a server that hangs outright, the user is
    // told the server does not answer.
    void setStatementTimeout(int seconds) { m_defaultStatementTimeout = seconds; }
    int statementTimeout() const { return m_statementTimeout; }
    StatementWatchdog &watchdog() const { return m_watchdog; }
    // How long SQLite waits for another console's write (from the next opening).
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    int busyTimeout() const { return m_busyTimeoutMs; }

    Engine engine() const { return m_dialect.engine(); }
    const Dialect &dialect() const { return m_dialect; }
    QSqlDatabase database() const;

    // Throws the failure of a statement as DbError, turning the silent errors a
    // dropped server connection leaves behind into a real message.
    [[noreturn]] void raise(const QSqlQuery &query) const;
    // Throws unless open; a connection that was open and went away says so.
    void ensureOpen() const;
    // Whether the connection is still there, asked without a statement: on
    // PostgreSQL what the server sent meanwhile is read (a backend that was
    // ended says goodbye and closes the socket); SQLite has nothing to lose.
    // A loss found here is said through connectionLost as a statement's is.
    // False also when never opened or closed by us.
    bool checkAlive();

    // Transactions nest: only the outermost begins and ends one.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Statements sent to the engine since the connection object was made, so
    // tests and benchmarks can see how many round trips a piece of work takes.
    quint64 statementCount() const { return m_statements; }
    // Whether this opening was found lost; the next open starts afresh.
    bool isLost() const { return m_lostSaid; }
    void countStatement() const { ++m_statements; }

signals:
    // The server went away under an open connection (said once per loss).
    void connectionLost();

private:
    friend class Dataset;
    void attach(Dataset *dataset);
    void detach(Dataset *dataset);
    void run(const QString &sql);
    // Emits connectionLost once per loss.
    void noteLost() const;
    // Stops every write on a SQLite file an engine found damaged.
    void noteDamaged() const;

    QString m_connectionString;
    QString m_name;
    Dialect m_dialect;
    QList<Dataset *> m_datasets;
    int m_txDepth = 0;
    bool m_txFailed = false;
    bool m_readOnly = false;
    mutable bool m_damaged = false;
    int m_defaultStatementTimeout = 30;
    int m_statementTimeout = 30; // of this opening
    int m_busyTimeoutMs = kBusyTimeoutMs;
    mutable StatementWatchdog m_watchdog;
    mutable bool m_lostSaid = false;
    bool m_opened = false; // opened by us and not closed since
    mutable quint64 m_statements = 0;
};
