/*
 * Sets up a throwaway PostgreSQL cluster for tests. The constructor finds the newest installed
 * server programs, makes a cluster in a short temporary folder, writes its configuration and
 * starts it on a free loopback port. Any failure leaves a text in m_skipReason and ends setup
 * early, so callers can skip rather than fail. start and stop drive pg_ctl through run, which
 * switches to the postgres account when the tests run as root. freeze and thaw suspend and resume
 * the server's processes with signals; createDatabase makes a database with the schema and returns
 * its connection string.
 */
#include "PrivateServer.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The newest installed server's programs, or empty.
QString serverBinaries()
{
    // Each subfolder is taken as a version. Numeric collation, sorted descending, puts 16 before
    // 9, which plain text order would reverse.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

int freePort()
{
    // Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reports.
    // The socket is closed at once, and 0 means no port was found.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), length) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// The parent of a process, from /proc; 0 when it is gone.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    // Skips past the last ')' and the space after it, leaving "state ppid ...", so field 1 is the
    // parent id; "42 (a b) S 7 ..." gives 7.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? rest.at(1).toLongLong() : 0;
}

} // namespace

PrivateServer::PrivateServer(const Ssl &ssl, bool passwordLogins)
{
    m_bin = serverBinaries();
    if (m_bin.isEmpty()) {
        m_skipReason = QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql (package postgresql)");
        return;
    }
    // The server refuses to run as root: the cluster belongs to its own account then.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid == 0) {
        const passwd *account = ::getpwnam("postgres");
        if (!account) {
            m_skipReason = QStringLiteral("running as root, and there is no postgres account to run a server");
            return;
        }
        m_owner = QStringLiteral("postgres");
        uid = account->pw_uid;
        gid = account->pw_gid;
    }
    // A short path: the server's socket name must fit in about 100 characters.
    m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/velmora-ps-XXXXXX"));
    if (!m_dir->isValid() || ::chown(qPrintable(m_dir->path()), uid, gid) != 0) {
        m_skipReason = QStringLiteral("no folder for a private server under /tmp");
        return;
    }
    QString said;
    // Trust logins, UTF-8 with the C.UTF-8 locale and no syncing keep the cluster quick to make;
    // its data lives under data/ in the temporary folder.
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--auth=trust"),
              QStringLiteral("--no-sync")},
             &said)) {
        m_skipReason = QStringLiteral("initdb failed: ") + said;
        return;
    }
    // sslConfiguration reports failure only through m_skipReason, hence the check right after it.
    const QString sslLines = ssl.certificate.isEmpty() ? QString() : sslConfiguration(ssl, uid, gid);
    if (!m_skipReason.isEmpty())
        return;
    QFile conf(m_dir->filePath(QStringLiteral("data/postgresql.conf")));
    if (!conf.open(QIODevice::Append)) {
        m_skipReason = QStringLiteral("the server's configuration cannot be written");
        return;
    }
    conf.write(QStringLiteral("listen_addresses = '127.0.0.1'\nunix_socket_directories = '%1'\n"
                              "fsync = off\nmax_connections = 30\n")
                   .arg(m_dir->path())
                   .toUtf8()
               + sslLines.toUtf8());
    conf.close();
    if (passwordLogins) {
        QFile hba(m_dir->filePath(QStringLiteral("data/pg_hba.conf")));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_skipReason = QStringLiteral("the server's login rules cannot be written");
            return;
        }
        // Replaces the login rules: socket logins and TCP logins as postgres need no password, and
        // every other user over TCP must give one.
        hba.write("local all all trust\n"
                  "host all postgres 127.0.0.1/32 trust\n"
                  "host all all 127.0.0.1/32 scram-sha-256\n");
    }
    m_made = true;
    m_port = freePort();
    start();
}

QString PrivateServer::sslConfiguration(const Ssl &ssl, uid_t uid, gid_t gid)
{
    // The server takes a key only its own account may read.
    const QString certificate = m_dir->filePath(QStringLiteral("data/server.crt"));
    const QString key = m_dir->filePath(QStringLiteral("data/server.key"));
    // Any failed copy, permission change or ownership change gives up with one reason and no SSL
    // lines.
    if (!QFile::copy(ssl.certificate, certificate) || !QFile::copy(ssl.key, key)
        || !QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || ::chown(qPrintable(certificate), uid, gid) != 0 || ::chown(qPrintable(key), uid, gid) != 0) {
        m_skipReason = QStringLiteral("the server's certificate cannot be put into its cluster");
        return {};
    }
    return QStringLiteral("ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n");
}

PrivateServer::~PrivateServer()
{
    if (m_running)
        stop();
}

bool PrivateServer::run(const QString &program, const QStringList &arguments, QString *output) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The owner may not be allowed into the folder the tests run from.
    p.setWorkingDirectory(QStringLiteral("/"));
    if (m_owner.isEmpty())
        p.start(program, arguments);
    else
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), m_owner, QStringLiteral("--"), program} + arguments);
    // Waits up to 120 s. The output is captured even on failure, and success needs a normal exit
    // with code 0.
    const bool finished = p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void PrivateServer::start()
{
    // Does nothing before the cluster is made or while it is running, so a second call is
    // harmless.
    if (!m_made || m_running)
        return;
    QString said;
    // -w waits up to 60 s for the server to accept connections; -o passes the chosen port to the
    // server itself.
    if (!run(m_bin + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-l"),
              m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("-o"), QStringLiteral("-p %1").arg(m_port), QStringLiteral("start")},
             &said)) {
        QFile log(m_dir->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        // The reason joins pg_ctl's output with the server log, where the server says why it
        // stopped.
        m_skipReason = QStringLiteral("the private server did not start: ") + said + QString::fromLocal8Bit(log.readAll());
        return;
    }
    m_running = true;
}

void PrivateServer::stop(const QString &mode)
{
    if (!m_running)
        return;
    // A frozen server could not act on the stop request, so it is resumed first. m_running is
    // cleared whatever pg_ctl answers.
    thaw();
    run(m_bin + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"), mode, QStringLiteral("-w"),
         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("stop")});
    m_running = false;
}

QList<qint64> PrivateServer::processes() const
{
    QFile pidFile(m_dir->filePath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    // The pid file's first line is the postmaster's id. It leads the list, followed by its direct
    // children found by scanning /proc.
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    QList<qint64> all{postmaster};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && parentOf(pid) == postmaster)
            all << pid;
    }
    return all;
}

void PrivateServer::freeze()
{
    if (!m_running || m_frozen)
        return;
    // The postmaster first, so it starts no process meanwhile.
    for (qint64 pid : processes())
        ::kill(pid_t(pid), SIGSTOP);
    m_frozen = true;
}

void PrivateServer::thaw()
{
    if (!m_frozen)
        return;
    QList<qint64> all = processes();
    // Resumes in the reverse of freeze's order, so the postmaster continues last, after its
    // children.
    std::reverse(all.begin(), all.end());
    for (qint64 pid : all)
        ::kill(pid_t(pid), SIGCONT);
    m_frozen = false;
}

QString PrivateServer::connectionString(const QString &database) const
{
    // Always the postgres user, on the loopback address and this server's port.
    return QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=%2;User ID=postgres").arg(m_port).arg(database);
}

QString PrivateServer::createDatabase(const QString &name)
{
    {
        // The admin connection lives only inside this block; the new database is then opened on a
        // connection of its own and given the schema.
        Connection admin;
        admin.setConnectionString(connectionString(QStringLiteral("postgres")));
        admin.open();
        Command(admin).execute(QStringLiteral("create database ") + name);
    }
    Connection c;
    c.setConnectionString(connectionString(name));
    c.open();
    Schema::create(c);
    return connectionString(name);
}
