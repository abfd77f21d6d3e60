#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>

// A PostgreSQL server of the test's own, on 127.0.0.1 and a free port, that
// the test may stop, start again and freeze as a failing server would (the
// shared test server must not be taken down under the other tests), or that
// offers SSL with a certificate the test made.
// Made from the binaries of the installed server; when they are missing,
// available() is false and skipReason() says why.
class PrivateServer
{
public:
    // A certificate and its key make a server that offers SSL; none, one that does not.
    struct Ssl
    {
        QString certificate;
        QString key;
    };

    // With passwordLogins, logins over 127.0.0.1 give their password (but
    // postgres's, the administrator's), as on a team's server; otherwise
    // every login is trusted.
    explicit PrivateServer(const Ssl &ssl = {}, bool passwordLogins = false);
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool available() const { return m_made && m_skipReason.isEmpty(); }
    const QString &skipReason() const { return m_skipReason; }

    // A new database with the schema; answers its connection string.
    QString createDatabase(const QString &name);

    // "immediate" is a crash as the database sees it: no backend finishes its
    // work, and the next start recovers from the write-ahead log.
    void stop(const QString &mode = QStringLiteral("immediate"));
    void start();
    // Every process of the server stops (SIGSTOP) or goes on (SIGCONT): a
    // server that hangs without closing any connection.
    void freeze();
    void thaw();

    QString connectionString(const QString &database) const;

private:
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr) const;
    // Copies the certificate and key into the cluster; answers its configuration lines.
    QString sslConfiguration(const Ssl &ssl, uid_t uid, gid_t gid);
    QList<qint64> processes() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_owner; // OS account the cluster runs as; empty for ourselves
    int m_port = 0;
    bool m_made = false;
    bool m_running = false;
    bool m_frozen = false;
    QString m_skipReason;
};
