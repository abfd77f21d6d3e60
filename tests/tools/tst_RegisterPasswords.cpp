// `velmora-db register` with a password, run as the user would: the password goes to
// the desktop's keyring or nowhere, never into a file under the home folder. The
// keyring is a real Secret Service (gnome-keyring on a bus of the test's own) where
// the machine has one; the same keyring is read back through QtKeyring.
#include "platform/QtKeyring.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

const QString Account = "Provider=PostgreSQL;Host=db.example;Port=5432;Database=team;User ID=velmora";
const QString AccountKey = "postgresql://velmora@db.example:5432/team";
const QString Password = "Zq7-kept-secret";

// The tool is looked for in a "tools" folder beside the test binary's own folder, so a build that
// puts it elsewhere makes REQUIRE_TOOL skip the tests.
QString toolPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../tools/velmora-db"));
}

// exitCode stays -1 when the tool did not start, ran past 60 seconds or crashed, so any ASSERT_EQ
// on 0 or 1 fails with empty output.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Output is read only after the process ends, and both streams are decoded with the local 8-bit
// encoding.
ToolRun runTool(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(toolPath(), args);
    ToolRun r;
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Joins both streams into one text, so a failed expectation prints everything the tool said.
std::string show(const ToolRun &r) { return ("stdout:\n" + r.out + "\nstderr:\n" + r.err).toStdString(); }

// Every file under the folder that holds the text as it was typed.
QStringList filesHolding(const QString &folder, const QString &text)
{
    QStringList found;
    // Hidden is needed so that files whose names begin with a dot, such as those under .config,
    // are searched too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The raw bytes are compared with the UTF-8 form of the text, so only a plain copy counts;
        // an encrypted or encoded copy is not found, and a file that cannot be opened is skipped
        // without notice.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            found << file.fileName();
    }
    return found;
}

// A home folder of its own; D-Bus only where the test gives an address.
class Home
{
public:
    // The "run" folder stands in for XDG_RUNTIME_DIR and is made owner-only (rwx for the owner
    // alone), as the XDG rules want; the private bus's socket is also put there.
    Home()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path() const { return m_dir.path(); }
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("run")); }
    // The tests expect the tool to write its settings here, under the XDG_CONFIG_HOME that
    // environment() sets.
    QString settingsFile() const { return m_dir.filePath(QStringLiteral(".config/Brantle/Velmora.conf")); }

    // The child gets the system environment with no display variables, so it sees no graphical
    // session, and with HOME and the XDG folders inside this home, so settings and keyring data
    // land in the temporary folder.
    QProcessEnvironment environment(const QString &busAddress) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        // No bus at all: an address where nothing listens.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   busAddress.isEmpty() ? QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus"))
                                        : busAddress);
        return env;
    }

private:
    // QTemporaryDir deletes the folder when Home is destroyed, so every path above is valid only
    // while Home lives.
    QTemporaryDir m_dir;
};

// A file that does not exist fails; so does one with any group or other bit set.
bool ownerOnly(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && !(QFileInfo(path).permissions() & others);
}

// Skips rather than fails when the binary is missing; the do/while(0) lets the macro stand as a
// single statement.
#define REQUIRE_TOOL()                                                                                 \
    do {                                                                                               \
        if (!QFileInfo(toolPath()).isExecutable())                                                     \
            GTEST_SKIP() << "velmora-db is not built next to the tests: " << toolPath().toStdString(); \
    } while (0)

TEST(RegisterPassword, WithoutAKeyringIsNotStoredAndTheToolSaysSo)
{
    REQUIRE_TOOL();
    const Home home;
    // An empty address gives the "no-bus" path, where nothing listens, so the tool finds no
    // keyring.
    const ToolRun r = runTool({"register", "Team", Account + ";Password=" + Password}, home.environment({}));
    ASSERT_EQ(r.exitCode, 0) << show(r);
    EXPECT_TRUE(r.out.contains("Registered the connection \"Team\"")) << show(r);
    EXPECT_TRUE(r.err.contains("\"Team\" is not stored")) << show(r);
    EXPECT_TRUE(r.err.contains("Type it at login, in the Password field")) << show(r);
    // With nothing kept, the tool must not claim the keyring in its normal output.
    EXPECT_FALSE(r.out.contains("keyring")) << "nothing was kept: " << show(r);
    // The password must not be in any file under the home, in plain form.
    EXPECT_EQ(filesHolding(home.path(), Password), QStringList());
    EXPECT_TRUE(ownerOnly(home.settingsFile()));
    QFile settings(home.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The settings file still holds the connection string without its password.
    EXPECT_TRUE(settings.readAll().contains(Account.toUtf8())) << "the connection itself is registered";
}

// A private session bus with gnome-keyring's Secret Service on it, its login keyring
// made and unlocked with a password of the test's own.
class SecretService : public ::testing::Test
{
protected:
    // Each step that fails sets s_skip and returns, and SetUp then skips every test in the suite.
    // The order is: write the bus config, start dbus-daemon, read its address, start
    // gnome-keyring-daemon on that bus, feed it the keyring password, then wait until
    // org.freedesktop.secrets is registered.
    static void SetUpTestSuite()
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty()) {
            s_skip = "no dbus-daemon or gnome-keyring-daemon on this machine";
            return;
        }
        s_home = std::make_unique<Home>();
        const QString config = s_home->path() + QStringLiteral("/bus.conf");
        QFile conf(config);
        // The result of open is not checked; a config that was not written shows up as a bus that
        // does not start.
        conf.open(QIODevice::WriteOnly);
        // No activation: only the keyring started here answers.
        conf.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(s_home->runtimeDir())
                       .toUtf8());
        conf.close();
        s_bus = std::make_unique<QProcess>();
        // --print-address=1 makes the daemon write its address to stdout, and the first line read
        // below is that address.
        s_bus->start(busDaemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
        if (!s_bus->waitForStarted() || !s_bus->waitForReadyRead(10000)) {
            s_skip = "the private bus did not start";
            return;
        }
        s_address = QString::fromUtf8(s_bus->readLine()).trimmed();

        s_keyring = std::make_unique<QProcess>();
        // The keyring daemon gets the same home, so its keyring files are made inside the
        // temporary folder.
        s_keyring->setProcessEnvironment(s_home->environment(s_address));
        s_keyring->start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                         QStringLiteral("--components=secrets")});
        if (!s_keyring->waitForStarted()) {
            s_skip = "gnome-keyring-daemon did not start";
            return;
        }
        // With --unlock, gnome-keyring-daemon reads the login keyring's password from stdin and
        // makes the keyring if there is none; closing the write channel ends that input.
        s_keyring->write("velmora-test-keyring");
        s_keyring->waitForBytesWritten(5000);
        s_keyring->closeWriteChannel();
        // A separately named connection is used so it can be dropped without touching this
        // process's default session bus.
        QDBusConnection probe = QDBusConnection::connectToBus(s_address, QStringLiteral("probe"));
        const QDeadlineTimer deadline(10000);
        // Polls every 50 ms for up to 10 seconds.
        while (!probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")) && !deadline.hasExpired())
            QThread::msleep(50);
        const bool up = probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        if (!up) {
            s_skip = "the Secret Service did not come up: " + s_keyring->readAllStandardError().toStdString();
            return;
        }
        // This process reaches the keyring on the same bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_address.toUtf8());
    }

    static void TearDownTestSuite()
    {
        // The keyring is stopped before the bus it uses; each gets 5 seconds after terminate
        // before it is killed.
        for (std::unique_ptr<QProcess> *p : {&s_keyring, &s_bus}) {
            if (*p) {
                (*p)->terminate();
                if (!(*p)->waitForFinished(5000))
                    (*p)->kill();
                (*p)->waitForFinished(5000);
                p->reset();
            }
        }
        // The home is removed only after both daemons have ended, so neither is still writing to
        // it.
        s_home.reset();
    }

    void SetUp() override
    {
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
    }

    // These fields are shared by every test in the suite; s_address stays empty unless the bus
    // started.
    static inline std::string s_skip;
    static inline std::unique_ptr<Home> s_home;
    static inline std::unique_ptr<QProcess> s_bus;
    static inline std::unique_ptr<QProcess> s_keyring;
    static inline QString s_address;
};

TEST_F(SecretService, QtKeyringStoresReadsAndRemoves)
{
    QtKeyring keyring(10000);
    QString why;
    ASSERT_TRUE(keyring.store("velmora-test/one", "first", &why)) << why.toStdString();
    // A second store under the same key replaces the first, and quotes and semicolons must survive
    // the round trip.
    ASSERT_TRUE(keyring.store("velmora-test/one", "second; with \"quotes\"", &why)) << why.toStdString();
    QString secret;
    ASSERT_TRUE(keyring.read("velmora-test/one", &secret, &why)) << why.toStdString();
    EXPECT_EQ(secret, "second; with \"quotes\"");

    EXPECT_TRUE(keyring.remove("velmora-test/one", &why)) << why.toStdString();
    why.clear();
    // Once removed, read fails and must give a reason.
    EXPECT_FALSE(keyring.read("velmora-test/one", &secret, &why));
    EXPECT_FALSE(why.isEmpty());
    // Removing a key that is not there still counts as success.
    EXPECT_TRUE(keyring.remove("velmora-test/one", &why)) << "nothing kept is no failure";
}

TEST_F(SecretService, RegisterKeepsThePasswordInTheKeyringAndReplacingTakesItOut)
{
    REQUIRE_TOOL();
    const QProcessEnvironment env = s_home->environment(s_address);
    const ToolRun r = runTool({"register", "Team", Account + ";Password=" + Password}, env);
    ASSERT_EQ(r.exitCode, 0) << show(r);
    EXPECT_TRUE(r.out.contains("The password is kept in your desktop's keyring.")) << show(r);
    // When the keyring takes the password, the tool prints no warning at all.
    EXPECT_TRUE(r.err.isEmpty()) << show(r);
    // The keyring's own file is under the home folder too, encrypted.
    EXPECT_EQ(filesHolding(s_home->path(), Password), QStringList());
    EXPECT_TRUE(ownerOnly(s_home->settingsFile()));

    // This QtKeyring reaches the private bus through the DBUS_SESSION_BUS_ADDRESS set in
    // SetUpTestSuite.
    QtKeyring keyring(10000);
    QString secret, why;
    ASSERT_TRUE(keyring.read(AccountKey, &secret, &why)) << why.toStdString();
    EXPECT_EQ(secret, Password);

    // The test expects the lower-case name "team" to replace the "Team" registration, and the new
    // connection has no account, so the old password should leave the keyring.
    const ToolRun replaced = runTool({"register", "team", "Provider=SQLite;Data Source=/t.db"}, env);
    ASSERT_EQ(replaced.exitCode, 0) << show(replaced);
    EXPECT_FALSE(keyring.read(AccountKey, &secret, &why)) << "no connection uses the account any more";
}

} // namespace
