/*
 * Tests how connection strings containing passwords are stored: passwords go to a scripted keyring
 * under a key derived from the account, the settings file keeps only a "Password Keyring"
 * reference, and the file stays readable by its owner alone. Store redirects QSettings user-scope
 * paths to a temporary folder for the lifetime of one case and puts the earlier base back
 * afterwards. The cases write connections with WriteConnections, read them back with
 * ReadConnections, resolve references with ConnectionSecrets::forOpening, move plain passwords out
 * of an older file with MoveStoredPasswords, and check file and folder permissions after each
 * settings writer.
 */
#include "ScriptedKeyring.h"

#include "settings/ConnectionSecrets.h"
#include "settings/RegisterUnt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString Server = "Provider=PostgreSQL;Host=db;Port=5432;Database=team;User ID=velmora";
// The keyring key the tests expect for Server: provider, user, host, port and database put
// together as a URL.
const QString ServerKey = "postgresql://velmora@db:5432/team";

// Returns an empty array when the settings file does not exist, so "does not contain" checks still
// pass on a missing file.
QByteArray fileText()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted so comparisons do not depend on the order in which entries are read.
QStringList stored()
{
    QStringList list;
    ReadConnections(&list);
    list.sort();
    return list;
}

QString storedString(const QString &name)
{
    // Matches the connection name exactly; a null string comes back when no entry has that name.
    for (const QString &entry : stored())
        if (SplitConnectionEntry(entry).name == name)
            return SplitConnectionEntry(entry).connectionString;
    return {};
}

// Every group and other permission bit; any one of them set fails ownerOnly.
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Read and write for the owner, nothing for anybody else.
::testing::AssertionResult ownerOnly(const QString &path)
{
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    if ((p & kOthers) || !(p & QFileDevice::ReadOwner) || !(p & QFileDevice::WriteOwner))
        return ::testing::AssertionFailure() << path.toStdString() << " has mode " << std::oct << int(p);
    return ::testing::AssertionSuccess();
}

// The store in a folder of its own, seeded with a file as an older version left it
// (readable by all) when given; Qt reads it from disk as at the next start.
class Store
{
public:
    // An empty oldFile leaves the temporary folder empty, so the writers under test must create
    // the file and its folder themselves.
    explicit Store(const QByteArray &oldFile = {})
    {
        // m_previous is declared before m_dir and so is initialized first, which captures the old
        // base before this call changes it.
        setBase(m_dir.path());
        if (!oldFile.isEmpty()) {
            QDir().mkpath(QFileInfo(SettingsFilePath()).absolutePath());
            QFile file(SettingsFilePath());
            file.open(QIODevice::WriteOnly);
            file.write(oldFile);
            file.close();
            // Group and others get read access so the file looks like one an older version left
            // behind, which the code under test must tighten.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
        }
    }
    // Puts the old base back so later cases and tests do not use a deleted temporary folder.
    ~Store() { setBase(m_previous); }
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

private:
    // Both formats are redirected because the settings may be read or written in either one.
    static void setBase(const QString &path)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    }

    // Two levels above the settings file, taken as the base passed to setBase when the store is
    // destroyed.
    QString m_previous = QFileInfo(QFileInfo(SettingsFilePath()).absolutePath()).absolutePath();
    QTemporaryDir m_dir;
};

TEST(ConnectionPasswords, GoToTheKeyringNeverToTheFile)
{
    const struct
    {
        const char *label;
        QString connectionString;
        bool keyringAnswers;
        QString expectedStored;
        // Compared to keyring.secrets.value(ServerKey), so a null QString matches a key that is
        // absent.
        QString kept; // what the keyring holds afterwards under ServerKey; null: nothing
        const char *says; // part of the sentence for the user; null: nothing said
    } cases[] = {
        {"kept by the keyring", Server + ";Password=s3cret", true, Server + ";Password Keyring=" + ServerKey, "s3cret",
         nullptr},
        {"quoted", Server + ";Password=\"s3cret;=x\"", true, Server + ";Password Keyring=" + ServerKey, "s3cret;=x",
         nullptr},
        {"no keyring answers", Server + ";Password=s3cret", false, Server, QString(), "No keyring answers"},
        // Neither is ever sent: the login's name and password are.
        {"no account of its own", "Provider=PostgreSQL;Host=db;Database=team;Password=s3cret", true,
         "Provider=PostgreSQL;Host=db;Database=team", QString(), nullptr},
        {"embedded file", "Provider=SQLite;Data Source=/t.db;Password=s3cret", true, "Provider=SQLite;Data Source=/t.db",
         QString(), nullptr},
        {"malformed", "Provider=PostgreSQL;User ID=u;password = s3cret;Password=s3cret", true,
         "Provider=PostgreSQL;User ID=u", QString(), "malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh Store and keyring for each case, so nothing one case leaves behind affects the
        // next.
        const Store store;
        ScriptedKeyring keyring;
        keyring.answers = c.keyringAnswers;
        const QStringList list{"Team=" + c.connectionString};
        QStringList notKept;
        ASSERT_TRUE(WriteConnections(&list, &notKept));

        // The password must not appear in the file in any case, whether the keyring took it or
        // not.
        EXPECT_FALSE(fileText().contains("s3cret")) << fileText().toStdString();
        EXPECT_TRUE(ownerOnly(SettingsFilePath()));
        EXPECT_EQ(stored(), QStringList({"Team=" + c.expectedStored}));
        EXPECT_EQ(keyring.secrets.value(ServerKey), c.kept);
        EXPECT_EQ(keyring.secrets.size(), c.kept.isNull() ? 0 : 1);
        if (c.says) {
            // A message is expected only when a password was dropped for a reason worth telling;
            // it names the connection, the reason and the Password field.
            ASSERT_EQ(notKept.size(), 1);
            EXPECT_TRUE(notKept[0].contains("\"Team\"")) << notKept[0].toStdString();
            EXPECT_TRUE(notKept[0].contains(c.says)) << notKept[0].toStdString();
            EXPECT_TRUE(notKept[0].contains("Password field")) << notKept[0].toStdString();
        } else {
            EXPECT_TRUE(notKept.isEmpty()) << notKept.join('\n').toStdString();
        }
    }
}

TEST(ConnectionPasswords, TheLoginGetsTheKeptPasswordForThatAccountOnly)
{
    // One keyring serves every case, so only its answers flag and call log are reset between them.
    ScriptedKeyring keyring;
    keyring.secrets.insert(ServerKey, "s3cret");
    const QString reference = ";Password Keyring=" + ServerKey;
    const struct
    {
        const char *label;
        QString stored;
        bool keyringAnswers;
        QString opened;
        bool told; // the caller hears why the keyring gave nothing
    } cases[] = {
        {"kept", Server + reference, true, Server + ";Password=s3cret", false},
        {"keyring silent", Server + reference, false, Server, true},
        {"typed anew in the editor", Server + ";Password=new" + reference, true, Server + ";Password=new", false},
        // A host changed after the password was kept must not receive it.
        {"another host", "Provider=PostgreSQL;Host=elsewhere;Port=5432;Database=team;User ID=velmora" + reference, true,
         "Provider=PostgreSQL;Host=elsewhere;Port=5432;Database=team;User ID=velmora", false},
        {"another account", "Provider=PostgreSQL;Host=db;Port=5432;Database=team;User ID=admin" + reference, true,
         "Provider=PostgreSQL;Host=db;Port=5432;Database=team;User ID=admin", false},
        {"nothing kept", Server, true, Server, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        keyring.answers = c.keyringAnswers;
        keyring.calls.clear();
        QString why;
        // why must be filled only when the keyring gave nothing; a key that does not match is no
        // reason to tell the caller anything.
        EXPECT_EQ(ConnectionSecrets::forOpening(c.stored, &why), c.opened);
        EXPECT_EQ(!why.isEmpty(), c.told) << why.toStdString();
    }
}

TEST(ConnectionPasswords, KeyringEntriesFollowTheConnections)
{
    const QString other = "Provider=PostgreSQL;Host=db;Port=5432;Database=team;User ID=admin";
    const QString otherKey = "postgresql://admin@db:5432/team";
    const struct
    {
        const char *label;
        QStringList before; // written first
        QStringList after;  // written next
        QStringList keys;   // kept in the keyring at the end
    } cases[] = {
        {"deleted",
         {"Team=" + Server + ";Password=a", "Admin=" + other + ";Password=b"},
         {"Admin=" + other + ";Password Keyring=" + otherKey},
         {otherKey}},
        {"deleted by an empty string", {"Team=" + Server + ";Password=a"}, {"Team="}, {}},
        {"replaced without a password", {"Team=" + Server + ";Password=a"}, {"Team=" + Server}, {}},
        {"replaced by a file", {"Team=" + Server + ";Password=a"}, {"Team=Provider=SQLite;Data Source=/t.db"}, {}},
        {"name in other case", {"Team=" + Server + ";Password=a"}, {"TEAM=" + Server + ";Password Keyring=" + ServerKey},
         {ServerKey}},
        // The host changed: the password kept for the old one goes.
        {"host changed",
         {"Team=" + Server + ";Password=a"},
         {"Team=Provider=PostgreSQL;Host=new;Port=5432;Database=team;User ID=velmora;Password Keyring=" + ServerKey},
         {}},
        // One account, one password: it stays while any connection uses it.
        {"shared account, one deleted",
         {"Team=" + Server + ";Password=a", "Copy=" + Server + ";Password=a"},
         {"Copy=" + Server + ";Password Keyring=" + ServerKey},
         {ServerKey}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Store store;
        ScriptedKeyring keyring;
        // Writing twice shows that the second write removes keyring entries the first one made
        // when no stored connection refers to them any more.
        ASSERT_TRUE(WriteConnections(&c.before));
        ASSERT_TRUE(WriteConnections(&c.after));
        EXPECT_EQ(keyring.secrets.keys(), c.keys);
        // Every reference still in the file must point to a kept key; a connection with no
        // reference passes.
        for (const QString &entry : stored())
            EXPECT_TRUE(c.keys.contains(ConnectionSecrets::referencedKey(SplitConnectionEntry(entry).connectionString))
                        || ConnectionSecrets::referencedKey(SplitConnectionEntry(entry).connectionString).isEmpty())
                << entry.toStdString();
    }
}

TEST(ConnectionPasswords, AnOlderFilesPlainPasswordsAreMovedOut)
{
    // INI text in the format the code under test reads, with one plain password, a connection
    // without one, and another setting that must survive the move.
    const QByteArray old = "[1.0]\n"
                           "Connections\\Team=\"str:" + Server.toUtf8() + ";Password=s3cret\"\n"
                           "Connections\\Local=\"str:Provider=SQLite;Data Source=/t.db\"\n"
                           "Latest%20connection=str:Team\n";
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "keyring answers" : "no keyring");
        const Store store(old);
        ScriptedKeyring keyring;
        keyring.answers = answers;
        QStringList notKept;
        // MoveStoredPasswords succeeds even when the keyring is silent; the password is then
        // dropped and one message reports it.
        EXPECT_TRUE(MoveStoredPasswords(&notKept));
        EXPECT_FALSE(fileText().contains("s3cret")) << fileText().toStdString();
        EXPECT_TRUE(ownerOnly(SettingsFilePath()));
        EXPECT_EQ(storedString("Team"), answers ? Server + ";Password Keyring=" + ServerKey : Server);
        EXPECT_EQ(storedString("Local"), "Provider=SQLite;Data Source=/t.db");
        // Settings unrelated to passwords must come through the rewrite unchanged.
        EXPECT_EQ(ReadLatestConnection(), "Team");
        EXPECT_EQ(keyring.secrets.value(ServerKey), answers ? "s3cret" : QString());
        EXPECT_EQ(notKept.size(), answers ? 0 : 1);
    }

    // Nothing to move: the keyring is not asked, and no file is made for nothing.
    {
        const Store store;
        ScriptedKeyring keyring;
        // With no file present, moving passwords succeeds without creating one.
        EXPECT_TRUE(MoveStoredPasswords());
        EXPECT_FALSE(QFileInfo::exists(SettingsFilePath()));
        const QStringList list{"Team=" + Server};
        ASSERT_TRUE(WriteConnections(&list));
        EXPECT_TRUE(MoveStoredPasswords());
        // A stored string with no password gives nothing to move, so the keyring must never be
        // called.
        EXPECT_TRUE(keyring.calls.isEmpty()) << keyring.calls.join(", ").toStdString();
    }
}

TEST(SettingsFile, IsReadableByItsOwnerAlone)
{
    const QStringList list{"Team=" + Server};
    const struct
    {
        const char *label;
        std::function<bool()> write;
    } writers[] = {
        {"connections", [&] { return WriteConnections(&list); }},
        {"window layout", [] { return WriteWindowLayout(1, 2, 3, 4, 5); }},
        {"latest connection", [] { return WriteLatestConnection("Team"); }},
        {"colouring", [] { return WriteColorTasks(true); }},
        {"completed tasks", [] { return WriteShowCompleted(true); }},
    };
    // Each writer is run against a new empty store and against a world-readable older file.
    for (const auto &w : writers) {
        SCOPED_TRACE(w.label);
        {
            const Store fresh;
            ASSERT_TRUE(w.write());
            EXPECT_TRUE(ownerOnly(SettingsFilePath()));
            // The folder created for the file must have no group or other bits either.
            EXPECT_FALSE(QFileInfo(QFileInfo(SettingsFilePath()).absolutePath()).permissions() & kOthers)
                << "the folder made for it";
            // A second write must not bring back wider permissions.
            ASSERT_TRUE(w.write());
            EXPECT_TRUE(ownerOnly(SettingsFilePath())) << "written again";
        }
        {
            const Store older("[1.0]\nColor%20tasks=0\n");
            // Makes sure the seeded file really is readable by others, so the check that follows
            // proves the writer tightened it.
            ASSERT_FALSE(ownerOnly(SettingsFilePath()));
            ASSERT_TRUE(w.write());
            EXPECT_TRUE(ownerOnly(SettingsFilePath())) << "a file an older version left readable by all";
        }
    }
}

} // namespace
