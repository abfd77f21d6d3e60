/*
 * Drives TdmMain::Connect and Disconnect on each database engine the suite runs on.
 * ScriptedMessages records every message the data module shows, and tests read its kind, title and
 * text. Each test builds a TdmMain on the fixture's database (cs(), db()) or on a fresh TestDb,
 * logs in, and then checks the connection state, the current member, the opened datasets and the
 * exact messages. The cases cover creating the first member, refusing a wrong version marker,
 * missing tables and permissions, manager rights per project, today's hours and open tasks, server
 * credentials, name normalisation, and malformed connection strings that need no fixture.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"

#include "data/MainDM.h"
#include "db/Command.h"
#include "db/DbError.h"

#include <QFile>

namespace {

class ConnectTest : public EngineTest
{
protected:
    // Holds every message shown during the test; shown keeps kind, title and text, last() gives
    // the newest text and texts() all of them.
    ScriptedMessages messages;
};

TEST_P(ConnectTest, FirstLoginToAnEmptyDatabaseBecomesItsFirstMember)
{
    TdmMain dm;
    // On failure the assertion prints every captured message, so a refused first login says why.
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", "")) << messages.texts().join("\n").toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(dm.User(), "ANNA");
    EXPECT_GT(dm.UserID(), 0);
    // Reads the row back by the returned id, so the member was really written and not only
    // reported by UserID.
    EXPECT_EQ(db().value("select PRN_NAME from PERSONS where PRN_ID = :ID", {dm.UserID()}).toString(), "ANNA");
    EXPECT_EQ(dm.People->recordCount(), 1);
    // Connect opens all four datasets; each failing one is named in the assertion output.
    for (Dataset *ds : {dm.Managers, dm.People, dm.Projects, dm.Types})
        EXPECT_TRUE(ds->isOpen()) << ds->name().toStdString();

    // Disconnect clears the user name to "" and the id to 0, and closes the datasets.
    dm.Disconnect();
    EXPECT_FALSE(dm.IsConnected());
    EXPECT_EQ(dm.User(), "");
    EXPECT_EQ(dm.UserID(), 0);
    EXPECT_FALSE(dm.People->isOpen());

    // The same member logs in again; a stranger does not.
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    const int anna = dm.UserID();
    // The database now has a member, so an unknown name is refused instead of becoming a second
    // member; the PERSONS count stays at 1.
    ASSERT_FALSE(dm.Connect(cs(), "BOB", ""));
    EXPECT_EQ(messages.last(), "Incorrect login name or not a member of the team!");
    EXPECT_EQ(messages.shown.back().title, "Velmora");
    EXPECT_FALSE(dm.IsConnected());
    // User() still holds the refused name even though nothing is connected.
    EXPECT_EQ(dm.User(), "BOB") << "a refused name stays until the next login";
    EXPECT_EQ(db().value("select count(*) from PERSONS").toInt(), 1);
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    // The refused attempt leaves ANNA's row untouched, so logging in again finds the same id.
    EXPECT_EQ(dm.UserID(), anna);
}

// The marker is compared exactly. A lower-case program name, another version number or an empty
// table each give the "newer version" warning. Only a missing table gives "Not a Velmora
// database!".
TEST_P(ConnectTest, RefusesADatabaseWithoutTheExactVersionMarker)
{
    const struct
    {
        const char *setup;
        const char *message;
    } cases[] = {
        {"update VERSION set VERSION = 'velmora 1.0'", "A newer version of Velmora database!"},
        {"update VERSION set VERSION = 'Velmora 1.1'", "A newer version of Velmora database!"},
        {"delete from VERSION", "A newer version of Velmora database!"},
        {"drop table VERSION", "Not a Velmora database!"},
    };
    for (const auto &c : cases) {
        // A fresh prepared database per case, so each case's change starts from an intact marker.
        TestDb fresh(engine());
        db().exec("select 1"); // keep the fixture's database in use
        fresh.exec(c.setup);
        messages.clear();
        TdmMain dm;
        EXPECT_FALSE(dm.Connect(fresh.connectionString(), "ANNA", "")) << c.setup;
        EXPECT_FALSE(dm.IsConnected());
        ASSERT_EQ(messages.shown.size(), 1) << c.setup;
        EXPECT_EQ(messages.shown[0].kind, "warning");
        // This warning carries the console's full title, unlike the plain "Velmora" title of the
        // other messages.
        EXPECT_EQ(messages.shown[0].title, "Velmora - Management Console 1.0");
        EXPECT_EQ(messages.shown[0].text, c.message) << c.setup;
        // No first member is inserted, so the version check runs before the member step of
        // Connect.
        EXPECT_EQ(fresh.value("select count(*) from PERSONS").toInt(), 0) << "a refused database is left as it was";
    }
}

TEST_P(ConnectTest, NullMarkerIsRefusedAsANewerVersion)
{
    // The column is NOT NULL in prepared databases; an older one may not say so.
    db().exec("drop table VERSION");
    // Recreated without NOT NULL so that a NULL marker can be stored at all.
    db().exec("create table VERSION (VERSION varchar(50))");
    db().exec("insert into VERSION (VERSION) values (NULL)");
    TdmMain dm;
    EXPECT_FALSE(dm.Connect(cs(), "ANNA", ""));
    EXPECT_EQ(messages.last(), "A newer version of Velmora database!");
}

// Dropping one table that Connect opens makes the whole login fail with one error and no half-open
// connection.
TEST_P(ConnectTest, AMissingTableIsShownAndLeavesTheProgramDisconnected)
{
    db().exec("drop table MANAGERS");
    TdmMain dm;
    EXPECT_FALSE(dm.Connect(cs(), "ANNA", ""));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(messages.shown[0].title, "Velmora");
    // Matched case-insensitively, since engines report the table name in different cases.
    EXPECT_TRUE(messages.shown[0].text.contains("managers", Qt::CaseInsensitive)) << messages.last().toStdString();
    EXPECT_FALSE(dm.IsConnected());
}

TEST_P(ConnectTest, IsManagerFollowsTheSelectedProjectsManagers)
{
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    // Right after login there are no projects yet, and IsManager is true. Later, with projects
    // present and none selected, it is false.
    EXPECT_TRUE(dm.IsManager()) << "anyone may create the first project";

    Command cmd(*dm.connection());
    cmd.execute("insert into PERSONS (PRN_NAME) values ('BOB')");
    cmd.execute("insert into PERSONS (PRN_NAME) values ('CLARA')");
    const int anna = dm.UserID();
    // execute returns no key, so the members' ids are read back by name; executeInsert returns the
    // generated PRJ_ID directly.
    const int bob = cmd.selectValue("select PRN_ID from PERSONS where PRN_NAME = 'BOB'").toInt();
    const int clara = cmd.selectValue("select PRN_ID from PERSONS where PRN_NAME = 'CLARA'").toInt();
    const int a = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('A')", {}, "PRJ_ID");
    const int b = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('B')", {}, "PRJ_ID");
    const int c = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('C')", {}, "PRJ_ID");
    // A has three managers including ANNA, B has only BOB, and C has none.
    for (auto [project, person] : {std::pair{a, bob}, {a, anna}, {a, clara}, {b, bob}})
        cmd.execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {project, person});
    // The rows went in through a separate Command, so the Projects dataset is requeried to see
    // them.
    dm.Projects->requery();

    // As the project list does: choosing a project opens its groups, and the
    // list itself forgets the choice.
    auto select = [&](int id) {
        // Id 0 goes back to the project list, which resets ProjectID to 0; any other id opens that
        // project's groups and makes it the selected project.
        if (id == 0)
            ASSERT_TRUE(dm.OpenProjects());
        else
            ASSERT_TRUE(dm.OpenGroups(id));
        ASSERT_EQ(dm.ProjectID(), id);
    };

    select(0);
    EXPECT_FALSE(dm.IsManager()) << "no project selected";
    select(a);
    EXPECT_TRUE(dm.IsManager()) << "listed among several managers";
    select(b);
    EXPECT_FALSE(dm.IsManager()) << "a manager of A is not one of B";
    select(c);
    EXPECT_TRUE(dm.IsManager()) << "a project without managers is everybody's";
    // With BOB now a manager of C, a fresh lookup would exclude ANNA. The answer stays true
    // because it was kept when C was selected.
    cmd.execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {c, bob});
    EXPECT_TRUE(dm.IsManager()) << "a positive answer is remembered for the project";
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Both figures are 0 for a new member. They then count only the logged-in member's open tasks and
// today's bookings.
TEST_P(ConnectTest, HoursTodayAndOpenTaskCount)
{
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    EXPECT_DOUBLE_EQ(dm.HoursToday(), 0.0);
    EXPECT_EQ(dm.OpenTaskCount(), 0);

    Command cmd(*dm.connection());
    const int me = dm.UserID();
    const int other = cmd.executeInsert("insert into PERSONS (PRN_NAME) values ('BOB')", {}, "PRN_ID");
    QList<int> parts;
    // Two projects, each with one group and one part, so the tasks and bookings span projects.
    for (const char *name : {"P1", "P2"}) {
        const int p = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values (:N)", {name}, "PRJ_ID");
        const int g = cmd.executeInsert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {p}, "GRP_ID");
        parts << cmd.executeInsert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {g}, "PRT_ID");
    }
    auto task = [&](int part, QVariant assignee, QVariant complete) {
        return cmd.executeInsert("insert into TASKS (TSK_PARTID, TSK_DESC, TSK_CURASSIGNID, TSK_COMPLETE) values (:P, 'T', :A, :C)",
                                 {part, assignee, complete}, "TSK_ID");
    };
    // Tasks assigned to ANNA at 99, NULL and 100 percent, one of BOB's at 0, and an unassigned one
    // at 0. Only the first two count, giving 2.
    const int t1 = task(parts[0], me, 99);
    const int t2 = task(parts[1], me, QVariant());
    task(parts[0], me, 100);
    task(parts[0], other, 0);
    task(parts[1], QVariant(), 0);
    EXPECT_EQ(dm.OpenTaskCount(), 2) << "99 percent and NULL count, 100 does not";

    const QDate today = QDate::currentDate();
    auto book = [&](int t, int person, QDate day, double hours) {
        cmd.execute("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, :H, :P, 'n')",
                    {t, day, hours, person});
    };
    // The expected 6.5 is 2.5 + 4.0, both today and both ANNA's. Yesterday's 8 hours and BOB's 3
    // are left out.
    book(t1, me, today, 2.5);
    book(t2, me, today, 4.0);          // another project counts too
    book(t1, me, today.addDays(-1), 8);
    book(t1, other, today, 3);
    EXPECT_DOUBLE_EQ(dm.HoursToday(), 6.5);
}

TEST_P(ConnectTest, DisconnectingKeepsTheFilterSettings)
{
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    // TypeFilter() can be appended to in place, so the module keeps the list itself.
    dm.TypeFilter() << "3" << "5";
    dm.Disconnect();
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    EXPECT_EQ(dm.TypeFilter(), QStringList({"3", "5"}));
    // After reconnecting, both dates are today's date.
    EXPECT_EQ(dm.DateFrom(), QDate::currentDate());
    EXPECT_EQ(dm.DateTo(), QDate::currentDate());
}

TEST_P(ConnectTest, ServerCredentialsComeFromTheLoginUnlessTheStringNamesAnAccount)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file takes no credentials";
    // Parses the fixture's string into keys, so the account and password can be taken out or
    // changed one at a time.
    ConnectionString full;
    ASSERT_TRUE(ConnectionString::parse(cs(), &full, nullptr));
    const QString role = full.value("User ID"), password = full.value("Password");
    // Without User ID and Password in the string, the server login has to use the name and
    // password given to Connect.
    ConnectionString bare = full;
    bare.remove("User ID");
    bare.remove("Password");

    TdmMain dm;
    // A wrong password gives exactly one error quoting the server's refusal, and the module stays
    // disconnected.
    EXPECT_FALSE(dm.Connect(bare.toString(), role, "wrong password"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_TRUE(messages.shown[0].text.contains("did not accept the user name or password")) << messages.last().toStdString();
    EXPECT_FALSE(dm.IsConnected());

    // A database name the server does not have is named; the engine's text follows.
    ConnectionString elsewhere = full;
    elsewhere.setValue("Database", "velmora_nowhere");
    messages.clear();
    // The message starts with the program's own sentence naming the database, and the engine's
    // "does not exist" text follows it.
    EXPECT_FALSE(dm.Connect(elsewhere.toString(), role, ""));
    EXPECT_TRUE(messages.last().startsWith("There is no database \"velmora_nowhere\" on the server"))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains("does not exist")) << messages.last().toStdString();

    // A retry with the right password logs in as that role.
    EXPECT_TRUE(dm.Connect(bare.toString(), role, password)) << messages.last().toStdString();
    EXPECT_EQ(dm.User(), role);
    // With an account in the string, the login name only names the member.
    EXPECT_TRUE(dm.Connect(full.toString(), role, "ignored"));
}

// The settings keep no password: where the keyring has none for the string's account,
// the one typed at login goes to that account.
TEST_P(ConnectTest, AnAccountWithoutItsPasswordTakesTheLoginsPassword)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file takes no credentials";
    ConnectionString account;
    ASSERT_TRUE(ConnectionString::parse(cs(), &account, nullptr));
    const QString password = account.value("Password");
    // Without a password on the test account there is nothing to withhold, so the case cannot be
    // built.
    if (password.isEmpty())
        GTEST_SKIP() << "the test server's account has no password";
    account.remove("Password");

    TdmMain dm;
    // An empty password and a wrong one each fail with one message, two in all.
    EXPECT_FALSE(dm.Connect(account.toString(), "ANNA", ""));
    EXPECT_FALSE(dm.Connect(account.toString(), "ANNA", "wrong password"));
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.last().contains("did not accept the user name or password")) << messages.last().toStdString();
    // The typed password is used for the string's account, while the login name ANNA still picks
    // the member.
    EXPECT_TRUE(dm.Connect(account.toString(), "ANNA", password)) << messages.last().toStdString();
    EXPECT_EQ(dm.User(), "ANNA") << "the login's name still names the member";
}

TEST_P(ConnectTest, ANewLoginStartsWithoutTheLastOnesProjectOrManagerRights)
{
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    Command cmd(*dm.connection());
    cmd.execute("insert into PERSONS (PRN_NAME) values ('BOB')");
    const int p = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('A')", {}, "PRJ_ID");
    // ANNA manages A, so selecting it makes her a manager before the second login.
    cmd.execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {p, dm.UserID()});
    dm.Projects->requery();
    ASSERT_TRUE(dm.OpenGroups(p));
    ASSERT_TRUE(dm.IsManager());

    // BOB manages nothing; the login step asks before the project list is read.
    ASSERT_TRUE(dm.Connect(cs(), "BOB", ""));
    EXPECT_EQ(dm.ProjectID(), 0);
    EXPECT_FALSE(dm.IsManager());
    dm.Disconnect();
    EXPECT_EQ(dm.ProjectID(), 0);
}

TEST_P(ConnectTest, MemberNamesBeyondAToZMatchTheLoginName)
{
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    // Added in the members editor as typed, and one stored by the earlier a-to-z rule.
    dm.People->append();
    // Saved through the People dataset, which stores the upper-cased "ÉMILE" that the cases below
    // look for.
    dm.People->fieldByName("PRN_NAME")->setValue("émile");
    ASSERT_NO_THROW(dm.People->post());
    // A raw insert bypasses the dataset, so the lower-case "ø" stays as stored.
    Command(*dm.connection()).execute("insert into PERSONS (PRN_NAME) values ('øYSTEIN')");
    dm.Disconnect();

    // The login dialog capitalises every letter.
    const struct
    {
        const char *login, *stored;
    } cases[] = {{"ÉMILE", "ÉMILE"}, {"ØYSTEIN", "øYSTEIN"}, {"  ÉMILE ", "ÉMILE"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login);
        messages.clear();
        EXPECT_TRUE(dm.Connect(cs(), QString::fromUtf8(c.login), "")) << messages.texts().join("\n").toStdString();
        // Looked up by the stored spelling, so the login must have found that row and not inserted
        // another one.
        const QVariant id = db().value("select PRN_ID from PERSONS where PRN_NAME = :N", {QString::fromUtf8(c.stored)});
        ASSERT_TRUE(id.isValid());
        EXPECT_EQ(dm.UserID(), id.toInt());
    }
}

TEST_P(ConnectTest, ABlankNameIsRefusedAndPaddingIsIgnored)
{
    TdmMain dm;
    // Empty, spaces-only and tab-and-space names each give one warning mentioning "user name", and
    // nothing connects.
    for (const char *blank : {"", "   ", "\t "}) {
        messages.clear();
        EXPECT_FALSE(dm.Connect(cs(), blank, ""));
        EXPECT_FALSE(dm.IsConnected());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, "warning");
        EXPECT_TRUE(messages.last().contains("user name")) << messages.last().toStdString();
    }
    // None of the blank logins created a member, although the database was empty and would
    // otherwise take the first name given.
    EXPECT_EQ(db().value("select count(*) from PERSONS").toInt(), 0) << "no invisible first member";

    messages.clear();
    // Padding is trimmed both from User() and from the stored first member.
    ASSERT_TRUE(dm.Connect(cs(), " ANNA  ", ""));
    EXPECT_EQ(dm.User(), "ANNA");
    EXPECT_EQ(db().value("select PRN_NAME from PERSONS").toString(), "ANNA");
    // A trailing space still matches the existing member, with no message.
    ASSERT_TRUE(dm.Connect(cs(), "ANNA ", "")) << messages.texts().join("\n").toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The first-member insert is made to fail: a trigger on SQLite, a revoked privilege on the server.
TEST_P(ConnectTest, AFailedFirstMemberInsertIsAFailedLogin)
{
    // The database refuses new members, as a read-only one does.
    if (engine() == Engine::SQLite)
        db().exec("create trigger NO_MEMBERS before insert on PERSONS begin select raise(abort, 'attempt to write a readonly database'); end");
    else
        db().exec("revoke insert on PERSONS from current_user");
    TdmMain dm;
    // The failed insert fails the whole login. The id stays 0 and one error is shown.
    EXPECT_FALSE(dm.Connect(cs(), "ANNA", ""));
    EXPECT_FALSE(dm.IsConnected());
    EXPECT_EQ(dm.UserID(), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(db().value("select count(*) from PERSONS").toInt(), 0);
}

// The VERSION query fails for a reason other than a missing table. The message must then carry the
// engine's own reason, not claim a foreign database.
TEST_P(ConnectTest, AReadableDatabaseThatRefusesTheVersionCheckSaysWhy)
{
    std::unique_ptr<Connection> holder;
    const char *expected = nullptr;
    if (engine() == Engine::SQLite) {
        // Another console holds the write lock.
        holder = std::make_unique<Connection>();
        holder->setConnectionString(cs());
        holder->open();
        Command(*holder).execute("BEGIN EXCLUSIVE");
        expected = "busy";
    } else {
        db().exec("revoke all on VERSION from current_user");
        expected = "permission";
    }
    TdmMain dm;
    EXPECT_FALSE(dm.Connect(cs(), "ANNA", ""));
    EXPECT_FALSE(dm.IsConnected());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_NE(messages.last(), "Not a Velmora database!");
    EXPECT_TRUE(messages.last().contains(expected)) << messages.last().toStdString();
    // The engine's wording is checked too: "locked" on SQLite, the table name on the server.
    EXPECT_TRUE(messages.last().contains(engine() == Engine::SQLite ? "locked" : "VERSION", Qt::CaseInsensitive))
        << "the engine's own words: " << messages.last().toStdString();
    // Releases the exclusive lock before the test ends; only the SQLite branch created a holder.
    if (holder)
        Command(*holder).execute("ROLLBACK");
}

VELMORA_INSTANTIATE_ENGINES(ConnectTest);

// Runs without the engine fixture, since each string names its own provider or a file in a
// temporary folder.
TEST(ConnectFailures, BadConnectionStringsAreShownAndNothingIsCreated)
{
    ScriptedMessages messages;
    QTemporaryDir dir;
    // A readable file that is not a database must be reported as a warning, "Not a Velmora
    // database!", not as an error.
    QFile notDb(dir.filePath("notes.db"));
    ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
    notDb.write("These are my notes, not a database at all. Really not.");
    notDb.close();
    const QString missing = dir.filePath("missing.db");
    const struct
    {
        QString cs;
        const char *kind;
        const char *text;
    } cases[] = {
        {"Provider=SQLite;Data Source=" + missing, "error", "does not exist"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=team.mdb", "error", "Microsoft.Jet.OLEDB.4.0"},
        {"Provider=SQLite;Data Source=\"unclosed", "error", "malformed"},
        {"Provider=SQLite;Data Source=" + notDb.fileName(), "warning", "Not a Velmora database!"},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=team", "error", "The database server 127.0.0.1:1 is not running"},
        {"Provider=PostgreSQL;Host=no-such-host.invalid;Database=team", "error", "no-such-host.invalid is not known"},
    };
    for (const auto &c : cases) {
        messages.clear();
        TdmMain dm;
        EXPECT_FALSE(dm.Connect(c.cs, "ANNA", "pw")) << c.cs.toStdString();
        EXPECT_FALSE(dm.IsConnected());
        ASSERT_EQ(messages.shown.size(), 1) << c.cs.toStdString();
        EXPECT_EQ(messages.shown[0].kind, c.kind) << c.cs.toStdString();
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromLatin1(c.text))) << messages.last().toStdString();
        // Besides the expected fragment, the text is never blank.
        EXPECT_FALSE(messages.shown[0].text.trimmed().isEmpty());
    }
    // Connecting to a missing SQLite file does not create it.
    EXPECT_FALSE(QFile::exists(missing));
}

} // namespace
