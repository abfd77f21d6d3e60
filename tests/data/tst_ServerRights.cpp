// Rights the server enforces: a member's own login on a secured PostgreSQL
// database is refused, with a plain sentence, whatever the console would
// refuse, whichever client sends the change.
#include "DataFixture.h"
#include "ServerLogins.h"

#include "data/ServerRights.h"
#include "db/ConnectionString.h"

namespace {

const QString kRefused = QStringLiteral("The server refused this change: ");
// The console's own words for what the server refuses as "only the member a task is assigned to...".
const QString kPercentRule = QStringLiteral(
    "Only the member a task is assigned to, or a manager of its project, may change its percent complete.");

// One statement sent verbatim with its values, together with the sentence the server must give
// JONAS and whether ANNA gets through.
struct Change
{
    // Passed to SCOPED_TRACE, so a failing expectation names its row.
    const char *what;
    // The values bind to the named placeholders in the order they appear.
    QString sql;
    QVariantList values;
    QString refusal;        // what the server says to JONAS, after kRefused
    bool managerMay = true; // ANNA, a manager of P1, may make it; else she is refused the same way
};

// A team on a secured database: ANNA and PETRA manage P1, PETRA alone P2,
// ANNA alone the empty P3; JONAS manages nothing. ANNA and JONAS have logins.
class ServerRightsTest : public EngineTest
{
protected:
    // Builds the team as the admin before anything is secured, so none of these inserts is subject
    // to the rights. It then secures the database and only after that makes the logins, once ANNA
    // and JONAS exist in PERSONS, which addLogin requires. Every role name is handed to logins so
    // that teardown drops it.
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base fixture leaves no database to fill, so setup stops
        // there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Other engines are instantiated as well, so every test of this fixture skips itself here
        // rather than at each TEST_P.
        if (engine() != Engine::PostgreSQL)
            GTEST_SKIP() << "the server's rights are PostgreSQL's; a database file trusts everyone who may open it";
        // The admin connects with the fixture's own credentials and does all the seeding and every
        // check against stored values.
        admin.setConnectionString(cs());
        admin.open();
        // The member string is the admin's string without User ID and Password, so each member's
        // connection supplies its own name and password through open(name, password).
        ConnectionString member;
        ASSERT_TRUE(ConnectionString::parse(cs(), &member, nullptr));
        member.remove("User ID");
        member.remove("Password");
        memberCs = member.toString();

        // PostgreSQL roles are shared by every database on a server. annaName and jonasName are
        // kept because the logins are made under exactly these stored names.
        anna = person(annaName = ServerLogins::unique("ANNA"));
        jonas = person(jonasName = ServerLogins::unique("JONAS"));
        petra = person(ServerLogins::unique("PETRA"));
        eva = person(ServerLogins::unique("EVA"));
        p1 = insert("insert into PROJECTS (PRJ_NAME) values ('Web shop')", {}, "PRJ_ID");
        p2 = insert("insert into PROJECTS (PRJ_NAME) values ('Helpdesk')", {}, "PRJ_ID");
        p3 = insert("insert into PROJECTS (PRJ_NAME) values ('Empty')", {}, "PRJ_ID");
        // Gives ANNA and PETRA P1, PETRA P2 and ANNA P3, so ANNA manages a project with tasks and
        // JONAS manages none.
        for (const auto &[project, manager] : {std::pair{p1, anna}, {p1, petra}, {p2, petra}, {p3, anna}})
            sql("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {project, manager});
        // emptyGroup and emptyPart get no children, so a manager's delete of them in the table has
        // nothing beneath it.
        g1 = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'Catalog')", {p1}, "GRP_ID");
        emptyGroup = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'Later')", {p1}, "GRP_ID");
        // g2 and part2 sit in P2, which only PETRA manages; t4 there is what the deletion test
        // needs.
        const int g2 = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'Mail')", {p2}, "GRP_ID");
        part1 = insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'Search')", {g1}, "PRT_ID");
        emptyPart = insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'Unused')", {g1}, "PRT_ID");
        const int part2 = insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'Import')", {g2}, "PRT_ID");
        // issued is ten days back; task() stamps it as the issue date, and the early-booking row
        // books on issued minus one day.
        issued = today.addDays(-10);
        // t1 and t4 are assigned to JONAS, t2 to ANNA, and t3 to nobody (a null QVariant); t3 is
        // what the task-delete row removes.
        t1 = task(part1, jonas, "Jonas's task");
        t2 = task(part1, anna, "Anna's task");
        t3 = task(part1, {}, "Nobody's task");
        t4 = task(part2, jonas, "Jonas's task elsewhere");
        // JONAS's 8 hours today are what HoursToday expects, and with the 16.5 hours of the
        // 25th-hour row they would make 24.5, above 24.
        hJonas = book(t1, jonas, today, 8);
        // PETRA books on ANNA's task, so this booking is another member's hours for both JONAS and
        // ANNA.
        hPetra = book(t2, petra, today, 2);
        attachment = insert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'spec.txt', :B)",
                            {t1, QByteArray("spec")}, "ATM_ID");
        insert("insert into Types (TYP_NAME) values ('Bug')", {}, "TYP_ID");
        unusedType = insert("insert into Types (TYP_NAME) values ('Unused')", {}, "TYP_ID");

        // Securing comes after all seeding; the rows above are what the rights then guard.
        ServerRights::secure(admin);
        logins.remember(ServerRights::membersGroup(admin));
        // addLogin returns the role as stored, and that role is remembered rather than the name
        // that was passed in.
        for (const QString &name : {annaName, jonasName})
            logins.remember(ServerRights::addLogin(admin, name, password(name)).role);
    }
    // Connections close first and the base teardown runs before dropAll. A PostgreSQL role cannot
    // be dropped while grants in a database still name it.
    void TearDown() override
    {
        for (Connection *c : {&admin, &asAnna, &asJonas})
            c->close();
        EngineTest::TearDown();
        logins.dropAll();
    }

    // Used both when making a login and when opening one, so the two always agree; for example
    // "ANNA_x" gives "anna_x-pw".
    static QString password(const QString &name) { return name.toLower() + QStringLiteral("-pw"); }

    // Runs as the admin and returns whatever Command::execute returns.
    int sql(const QString &text, const QVariantList &values = {}) { return Command(admin).execute(text, values); }
    // Returns the generated key from the column named by id, cast to int.
    int insert(const QString &text, const QVariantList &values, const char *id)
    {
        return int(Command(admin).executeInsert(text, values, QString::fromLatin1(id)));
    }
    int person(const QString &name) { return insert("insert into PERSONS (PRN_NAME) values (:N)", {name}, "PRN_ID"); }
    // Each task starts at 20 percent, issued ten days ago and estimated for ten days ahead; the
    // percent tests check that the 20 remains.
    int task(int part, const QVariant &assignee, const QString &desc)
    {
        return insert("insert into TASKS (TSK_PARTID, TSK_DESC, TSK_CURASSIGNID, TSK_ISSUEDATE, TSK_ESTIMATEDATE, TSK_COMPLETE) "
                      "values (:P, :D, :A, :I, :E, 20)",
                      {part, desc, assignee, issued, today.addDays(10)}, "TSK_ID");
    }
    // Books as the admin, so no booking rule applies to the seed rows.
    int book(int task, int who, const QDate &day, double hours)
    {
        return insert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, :H, :P, 'work')",
                      {task, day, hours, who}, "HOR_ID");
    }
    // A connection logged in with the member's own server login.
    Connection &loggedIn(Connection &c, const QString &name)
    {
        // Opens only on first use. Later calls return the same session, so asJonas stays JONAS for
        // every row of a test.
        if (!c.isOpen()) {
            c.setConnectionString(memberCs);
            c.open(name, password(name));
        }
        return c;
    }
    // A dump of the tables read as the admin; comparing two of them shows whether anything was
    // left changed.
    QString snapshot() { return tableSnapshot(Command(admin)); }
    QList<Change> forbiddenChanges() const;

    ServerLogins logins; // dropped after the database
    // asAnna and asJonas are opened lazily by loggedIn; admin is opened in SetUp.
    Connection admin, asAnna, asJonas;
    QString memberCs, annaName, jonasName;
    // Taken once when the fixture is built, so every date derived in one test agrees with the
    // others.
    const QDate today = QDate::currentDate();
    QDate issued;
    // All ids stay zero until SetUp fills them.
    int anna = 0, jonas = 0, petra = 0, eva = 0, p1 = 0, p2 = 0, p3 = 0, g1 = 0, emptyGroup = 0, part1 = 0, emptyPart = 0;
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0, hJonas = 0, hPetra = 0, attachment = 0, unusedType = 0;
    // The tests read the console's messages from here through shown, last and texts, and clear it
    // before each step whose messages they count.
    ScriptedMessages messages;
};

// What the console would refuse JONAS, each sent to the server as it stands.
QList<Change> ServerRightsTest::forbiddenChanges() const
{
    // t is this object, so rows that write t.x and rows that write a bare member read the same
    // values.
    const ServerRightsTest &t = *this;
    // Shared by the four booking rows, whose values follow the placeholders in order: task, date,
    // hours, person.
    const QString book = "insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, :H, :P, 'x')";
    // The ISO form of today, which the 24-hour refusal quotes.
    const QString day = t.today.toString(Qt::ISODate);
    // Rows are tried in this order, each in its own rolled-back transaction, so no row depends on
    // an earlier one.
    return {
        {"another member's hours, insert", book, {t.t2, t.today, 1.0, petra}, "only a manager of this project may book hours for another member."},
        {"another member's hours, update", "update HOURS set HOR_TIME = 3 where HOR_ID = :H", {t.hPetra},
         "only a manager of this project may change another member's hours."},
        {"another member's hours, delete", "delete from HOURS where HOR_ID = :H", {t.hPetra},
         "only a manager of this project may delete another member's hours."},
        {"own hours on a task assigned to another", book, {t.t2, t.today, 1.0, jonas},
         "you may book hours only on tasks assigned to you."},
        {"another's task: estimate", "update TASKS set TSK_ESTIMATEHOURS = 5 where TSK_ID = :T", {t.t2},
         "only a manager of this project may change its tasks."},
        {"another's task: percent complete", "update TASKS set TSK_COMPLETE = 50 where TSK_ID = :T", {t.t2},
         "only the member a task is assigned to, or a manager of its project, may change its percent complete."},
        {"own task: rename", "update TASKS set TSK_DESC = 'Mine now' where TSK_ID = :T", {t.t1},
         "only a manager of this project may rename its tasks."},
        {"own task: assignee", "update TASKS set TSK_CURASSIGNID = :P where TSK_ID = :T", {eva, t.t1},
         "only a manager of this project may change its tasks."},
        {"own task: notes", "update TASKS set TSK_NOTES = :N where TSK_ID = :T", {QByteArray("{\\rtf1 x}"), t.t1},
         "only a manager of this project may change its tasks."},
        {"own task: approve", "update TASKS set TSK_COMPLETEDATE = :D, TSK_COMPLETE = 100 where TSK_ID = :T", {t.today, t.t1},
         "only a manager of this project may approve its tasks."},
        {"project: create", "insert into PROJECTS (PRJ_NAME) values ('Mine')", {}, "only a manager of a project may create projects."},
        {"project: rename", "update PROJECTS set PRJ_NAME = 'Mine' where PRJ_ID = :P", {t.p1}, "only a manager of this project may rename it."},
        {"project: delete", "delete from PROJECTS where PRJ_ID = :P", {t.p3}, "only a manager of this project may delete it."},
        {"group: create", "insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'Mine')", {t.p1},
         "only a manager of this project may add groups to it."},
        {"group: rename", "update GROUPS set GRP_NAME = 'Mine' where GRP_ID = :G", {t.g1},
         "only a manager of this project may rename its groups."},
        {"group: delete", "delete from GROUPS where GRP_ID = :G", {t.emptyGroup}, "only a manager of this project may delete its groups."},
        {"part: create", "insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'Mine')", {t.g1},
         "only a manager of this project may add parts to it."},
        {"part: rename", "update PARTS set PRT_NAME = 'Mine' where PRT_ID = :P", {t.part1}, "only a manager of this project may rename its parts."},
        {"part: delete", "delete from PARTS where PRT_ID = :P", {t.emptyPart}, "only a manager of this project may delete its parts."},
        {"task: create", "insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'Mine')", {t.part1},
         "only a manager of this project may add tasks to it."},
        {"task: delete", "delete from TASKS where TSK_ID = :T", {t.t3}, "only a manager of this project may delete its tasks."},
        {"attach a file", "insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'x.txt', :B)",
         {t.t1, QByteArray("x")}, "only a manager of this project may attach files to its tasks."},
        {"remove a file", "delete from ATTACHMENTS where ATM_ID = :A", {t.attachment},
         "only a manager of this project may remove files from its tasks."},
        {"members: add", "insert into PERSONS (PRN_NAME) values ('NEWCOMER')", {},
         "only a manager of a project may add, change or remove team members."},
        {"members: own e-mail", "update PERSONS set PRN_MAIL = 'me@example.com' where PRN_ID = :P", {jonas},
         "only a manager of a project may add, change or remove team members."},
        {"members: remove", "delete from PERSONS where PRN_ID = :P", {eva},
         "only a manager of a project may add, change or remove team members."},
        {"managers: add oneself", "insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {t.p1, jonas},
         "only a manager of this project may change its managers."},
        {"managers: remove one", "delete from MANAGERS where PM_PROJECTID = :P and PM_PERSONID = :M", {t.p1, petra},
         "only a manager of this project may change its managers."},
        {"types: add", "insert into Types (TYP_NAME) values ('Mine')", {}, "only a manager of a project may add, change or remove task types."},
        {"types: rename", "update Types set TYP_NAME = 'Mine' where TYP_ID = :T", {t.unusedType},
         "only a manager of a project may add, change or remove task types."},
        {"types: delete", "delete from Types where TYP_ID = :T", {t.unusedType},
         "only a manager of a project may add, change or remove task types."},
        // The booking rules hold for everyone, managers too.
        {"a 25th hour on a day", book, {t.t1, t.today, 16.5, jonas},
         QStringLiteral("it would give %1 more than 24 hours on %2.").arg(t.jonasName, day), false},
        {"a booking before the task's issue date", book, {t.t1, t.issued.addDays(-1), 1.0, jonas},
         QStringLiteral("the day %1 is before the task was issued (%2).")
             .arg(t.issued.addDays(-1).toString(Qt::ISODate), t.issued.toString(Qt::ISODate)),
         false},
        {"negative hours", "update HOURS set HOR_TIME = -4 where HOR_ID = :H", {t.hJonas}, "hours cannot be negative.", false},
        // Granted to nobody but the owner: refused by the grants alone.
        {"the version marker", "update VERSION set VERSION = 'Velmora 2.0'", {}, "your login has no right to make it.", false},
    };
}

// Runs a change and undoes it; the failure's text, or "" when it was made.
std::string attempt(Connection &c, const Change &change)
{
    // Each change runs in its own transaction that is always rolled back, so a change that
    // succeeds leaves no trace either.
    c.begin();
    QString said;
    try {
        Command(c).execute(change.sql, change.values);
    } catch (const DbError &e) {
        // Only DbError is turned into text; any other exception leaves the test.
        said = e.text();
    }
    c.rollback();
    // An empty string means the server made the change.
    return said.toStdString();
}

// JONAS must get kRefused plus each row's sentence. ANNA must get through unless managerMay is
// false, in which case she gets the same sentence.
TEST_P(ServerRightsTest, AMembersOwnLoginIsRefusedWhatTheConsoleRefusesAndAManagerIsNot)
{
    const QString before = snapshot();
    const QList<Change> changes = forbiddenChanges();
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        EXPECT_EQ(attempt(loggedIn(asJonas, jonasName), change), (kRefused + change.refusal).toStdString());
        EXPECT_EQ(attempt(loggedIn(asAnna, annaName), change), change.managerMay ? "" : (kRefused + change.refusal).toStdString());
    }
    // An equal snapshot shows that every attempt, refused or made, was rolled back.
    EXPECT_EQ(snapshot().toStdString(), before.toStdString());
}

TEST_P(ServerRightsTest, AMemberDoesWhatAMemberMayThroughTheConsole)
{
    TdmMain dm;
    // Typed as people type it; the login is the member's name as stored.
    EXPECT_FALSE(dm.Connect(memberCs, jonasName.toLower(), "wrong"));
    EXPECT_TRUE(messages.last().contains("did not accept the user name or password")) << messages.last().toStdString();
    EXPECT_FALSE(dm.IsConnected());

    messages.clear();
    ASSERT_TRUE(dm.Connect(memberCs, jonasName.toLower(), password(jonasName))) << messages.texts().join("\n").toStdString();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    // The member's PERSONS id is found from the login name.
    EXPECT_EQ(dm.UserID(), jonas);
    EXPECT_FALSE(dm.connection()->isReadOnly()) << "a member who may book hours is not read-only";
    // Reading is open: every project, every group, every booking.
    EXPECT_EQ(dm.OpenProjects()->recordCount(), 3);
    ASSERT_TRUE(dm.OpenGroups(p1));
    EXPECT_EQ(dm.Groups->recordCount(), 2);
    EXPECT_FALSE(dm.IsManager());
    EXPECT_EQ(dm.OpenTaskCount(), 2);
    // Comes from the 8-hour seed booking; part1's timesheet shows it and PETRA's booking on t2.
    EXPECT_DOUBLE_EQ(dm.HoursToday(), 8.0);
    ASSERT_TRUE(dm.OpenPartTimesheet(part1));
    EXPECT_EQ(dm.PartTimesheet->recordCount(), 2);

    // The percent complete of his own task.
    ASSERT_TRUE(dm.OpenTask(t1));
    // The console lets JONAS change his own task's percent, and the admin read confirms that the
    // server stored 70.
    dm.Task->edit();
    dm.Task->fieldByName("TSK_COMPLETE")->setValue(70);
    EXPECT_NO_DB_ERROR(dm.Task->post());
    EXPECT_EQ(Command(admin).selectValue("select TSK_COMPLETE from TASKS where TSK_ID = :T", {t1}).toInt(), 70);

    // His own hours: booked, changed and deleted.
    ASSERT_TRUE(dm.OpenTaskTimesheet(t1));
    dm.TaskTimesheet->append();
    dm.TaskTimesheet->fieldByName("HOR_TASKID")->setValue(t1);
    dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(2.5);
    dm.TaskTimesheet->fieldByName("HOR_NOTE")->setValue("review");
    EXPECT_NO_DB_ERROR(dm.TaskTimesheet->post());
    // The key is read back after the post, then located again before each later edit or remove.
    const int entry = dm.TaskTimesheet->fieldByName("HOR_ID")->asInteger();
    ASSERT_GT(entry, 0);
    ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", entry));
    dm.TaskTimesheet->edit();
    dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(3.5);
    EXPECT_NO_DB_ERROR(dm.TaskTimesheet->post());
    // Checked through the admin connection, so the stored value is verified and not the dataset's
    // copy.
    EXPECT_DOUBLE_EQ(Command(admin).selectValue("select HOR_TIME from HOURS where HOR_ID = :H", {entry}).toDouble(), 3.5);
    ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", entry));
    EXPECT_NO_DB_ERROR(dm.TaskTimesheet->remove());
    EXPECT_EQ(Command(admin).selectValue("select count(*) from HOURS where HOR_ID = :H", {entry}).toInt(), 0);
    // No message appeared through the whole sequence.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
}

TEST_P(ServerRightsTest, TheConsoleShowsTheServersSentenceWhereItsOwnRuleLetAChangeThrough)
{
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(memberCs, annaName, password(annaName))) << messages.texts().join("\n").toStdString();
    dm.OpenProjects();
    ASSERT_TRUE(dm.OpenGroups(p1));
    // The console keeps the manager answer for the project it opened.
    ASSERT_TRUE(dm.IsManager()); // remembered for the project

    // Another console takes her off the project's managers meanwhile.
    sql("delete from MANAGERS where PM_PROJECTID = :P and PM_PERSONID = :M", {p1, anna});
    ASSERT_TRUE(dm.IsManager()) << "the console still answers from what it remembered";
    messages.clear();
    // The console's cached rule lets the rename through; the server refuses it, and that one
    // sentence is what she sees.
    EXPECT_FALSE(dm.RenameTask(t2, "Renamed", "Anna's task"));
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join("\n").toStdString();
    EXPECT_EQ(messages.last().toStdString(), (kRefused + "only a manager of this project may rename its tasks.").toStdString());
    // The description stays as seeded.
    EXPECT_EQ(Command(admin).selectValue("select TSK_DESC from TASKS where TSK_ID = :T", {t2}).toString(), "Anna's task");

    // The percent of a task not hers: the console's own rule reads the managers
    // as stored and speaks first, before anything reaches the server.
    ASSERT_TRUE(dm.OpenTask(t1));
    dm.Task->edit();
    dm.Task->fieldByName("TSK_COMPLETE")->setValue(90);
    messages.clear();
    // Abort is thrown before the post reaches the server; kPercentRule is the only message, the
    // dataset is back in Browse, and 20 remains both locally and stored.
    EXPECT_THROW(dm.Task->post(), Abort);
    EXPECT_EQ(messages.texts(), QStringList{kPercentRule});
    EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
    EXPECT_EQ(dm.Task->fieldByName("TSK_COMPLETE")->asInteger(), 20);
    EXPECT_EQ(Command(admin).selectValue("select TSK_COMPLETE from TASKS where TSK_ID = :T", {t1}).toInt(), 20);
}

TEST_P(ServerRightsTest, AMembersPercentOnAColleaguesTaskIsRefusedByTheConsoleFirst)
{
    TdmMain dm;
    // JONAS manages nothing, so the console refuses the percent on ANNA's task itself.
    ASSERT_TRUE(dm.Connect(memberCs, jonasName, password(jonasName))) << messages.texts().join("\n").toStdString();
    dm.OpenProjects();
    ASSERT_TRUE(dm.OpenGroups(p1));
    ASSERT_FALSE(dm.IsManager());
    ASSERT_TRUE(dm.OpenTask(t2));
    dm.Task->edit();
    dm.Task->fieldByName("TSK_COMPLETE")->setValue(90);
    EXPECT_THROW(dm.Task->post(), Abort);
    EXPECT_EQ(messages.texts(), QStringList{kPercentRule});
    EXPECT_EQ(Command(admin).selectValue("select TSK_COMPLETE from TASKS where TSK_ID = :T", {t2}).toInt(), 20);
}

TEST_P(ServerRightsTest, AMemberOfOneTeamCannotEnterAnotherTeamsDatabase)
{
    // A second PostgreSQL database, secured with its own members group, which is remembered for
    // the drop.
    TestDb other(Engine::PostgreSQL);
    {
        Connection otherAdmin;
        otherAdmin.setConnectionString(other.connectionString());
        otherAdmin.open();
        ServerRights::secure(otherAdmin);
        logins.remember(ServerRights::membersGroup(otherAdmin));
    }
    ConnectionString elsewhere;
    ASSERT_TRUE(ConnectionString::parse(memberCs, &elsewhere, nullptr));
    // Keeps the member string and swaps in the other database's name: the text after "Database="
    // up to the next ';', so "Host=h;Database=x;Port=p" gives "x".
    elsewhere.setValue("Database", other.connectionString().section("Database=", 1).section(';', 0, 0));
    TdmMain dm;
    // JONAS has a login on the server but is not let into this database.
    EXPECT_FALSE(dm.Connect(elsewhere.toString(), jonasName, password(jonasName)));
    EXPECT_TRUE(messages.last().contains("does not let this login into the database")) << messages.last().toStdString();
}

TEST_P(ServerRightsTest, RowSecurityHoldsWhereATriggerIsGone)
{
    // With this table's trigger off, row security alone must still refuse JONAS with the generic
    // sentence and still let ANNA in.
    sql("alter table GROUPS disable trigger velmora_1_rights");
    // The refusal field stays empty because both expectations are written out below.
    const Change change{"group: create", "insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'Mine')", {p1}, {}};
    EXPECT_EQ(attempt(loggedIn(asJonas, jonasName), change), (kRefused + "your login has no right to make it.").toStdString());
    EXPECT_EQ(attempt(loggedIn(asAnna, annaName), change), "");
}

TEST_P(ServerRightsTest, DeletingAMemberFinishesWhereTheManagerDoesNotManage)
{
    // ANNA manages P1 and P3, not P2, where JONAS has a task; her console
    // removes him as it does, the server takes what she could not.
    sql("delete from HOURS where HOR_PERSONID = :P", {jonas});
    // Making him a manager of P2 means his deletion must also remove a MANAGERS row of a project
    // ANNA does not manage.
    sql("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {p2, jonas});
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(memberCs, annaName, password(annaName))) << messages.texts().join("\n").toStdString();
    dm.OpenProjects();
    ASSERT_TRUE(dm.OpenGroups(p1));
    ASSERT_TRUE(dm.People->locate("PRN_ID", jonas));
    EXPECT_NO_DB_ERROR(dm.People->remove());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    Command check(admin);
    // The member, his manager rows and his task assignments are all gone after ANNA's console
    // removed him.
    EXPECT_EQ(check.selectValue("select count(*) from PERSONS where PRN_ID = :P", {jonas}).toInt(), 0);
    EXPECT_EQ(check.selectValue("select count(*) from MANAGERS where PM_PERSONID = :P", {jonas}).toInt(), 0);
    EXPECT_EQ(check.selectValue("select count(*) from TASKS where TSK_CURASSIGNID = :P", {jonas}).toInt(), 0);

    // Unassigning alone, without the member's deletion, leaves a task of P2 as it is.
    sql("update TASKS set TSK_CURASSIGNID = :P where TSK_ID = :T", {petra, t4});
    EXPECT_EQ(attempt(loggedIn(asAnna, annaName), {"unassign", "update TASKS set TSK_CURASSIGNID = null where TSK_ID = :T", {t4}, {}}),
              "");
    EXPECT_EQ(check.selectValue("select TSK_CURASSIGNID from TASKS where TSK_ID = :T", {t4}).toInt(), petra);
}

TEST_P(ServerRightsTest, SecuringAgainChangesNothing)
{
    // Collects everything securing can touch: the prefixed functions with their grants, the
    // policies, the non-internal triggers and whether each is enabled, the tables' row security
    // and grants, the database and schema grants, the members-group memberships, and then the
    // data.
    const auto state = [&] {
        Command c(admin);
        QStringList out;
        for (const char *sql :
             {"select string_agg(p.proname || ':' || pg_get_functiondef(p.oid) || ':' || coalesce(p.proacl::text, ''), '|' "
              "order by p.proname) from pg_proc p where p.proname like 'velmora%'",
              "select string_agg(tablename || policyname || cmd || array_to_string(roles, ',') || coalesce(qual, '') || "
              "coalesce(with_check, ''), '|' order by tablename, policyname) from pg_policies",
              "select string_agg(pg_get_triggerdef(t.oid) || t.tgenabled::text, '|' order by t.tgname, t.tgrelid::regclass::text) "
              "from pg_trigger t where not t.tgisinternal",
              "select string_agg(relname || relrowsecurity || coalesce(relacl::text, ''), '|' order by relname) "
              "from pg_class where relkind = 'r' and relnamespace = 'public'::regnamespace",
              "select datacl::text from pg_database where datname = current_database()",
              "select nspacl::text from pg_namespace where nspname = 'public'",
              "select string_agg(r.rolname || ':' || m.rolname, '|' order by r.rolname) from pg_auth_members a "
              "join pg_roles r on r.oid = a.roleid join pg_roles m on m.oid = a.member where r.rolname like 'velmora_members%'"})
            out << c.selectValue(QString::fromLatin1(sql)).toString();
        // The data snapshot is appended, so a second secure that changed any row would also show.
        return out.join('\n') + '\n' + snapshot();
    };
    const QString once = state();
    ServerRights::secure(admin);
    EXPECT_EQ(state().toStdString(), once.toStdString());
    // And members keep working as before.
    EXPECT_EQ(attempt(loggedIn(asJonas, jonasName), {"", "update TASKS set TSK_COMPLETE = 30 where TSK_ID = :T", {t1}, {}}),
              "");
}

TEST_P(ServerRightsTest, AddLoginTakesOnlyAMemberAndAPassword)
{
    // Counts every role on the server, so any role a failed addLogin made would raise it.
    const auto roles = [&] { return Command(admin).selectValue("select count(*) from pg_roles").toInt(); };
    const int before = roles();
    const QString stranger = ServerLogins::unique("NOBODY");
    // Remembered in case the login is made anyway, so teardown still drops it.
    logins.remember(stranger);
    try {
        ServerRights::addLogin(admin, stranger, "pw");
        ADD_FAILURE() << "a login was made for a name that is no member";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text().toStdString(), QStringLiteral("\"%1\" is not a member of this team. Add the member in Velmora's team members "
                                           "first, then make the login.")
                                .arg(stranger)
                                .toStdString());
    }
    EXPECT_THROW(ServerRights::addLogin(admin, annaName, ""), DbError) << "a login without a password";
    EXPECT_EQ(roles(), before);

    // A member typed in other letters gets the login named as stored; made
    // again, the login takes the new password.
    const QString petraName = Command(admin).selectValue("select PRN_NAME from PERSONS where PRN_ID = :P", {petra}).toString();
    logins.remember(petraName);
    // Leading spaces and other letter case are resolved to the stored name, which becomes the
    // role.
    const ServerRights::Login made = ServerRights::addLogin(admin, "  " + petraName.toLower(), "first");
    EXPECT_EQ(made.role, petraName);
    EXPECT_FALSE(made.existed);
    // Making the login again reports existed and sets the new password, which is why loggedIn with
    // password(petraName) then opens.
    EXPECT_TRUE(ServerRights::addLogin(admin, petraName, password(petraName)).existed);
    Connection c;
    EXPECT_NO_DB_ERROR(loggedIn(c, petraName));
    EXPECT_TRUE(c.isOpen());

    // The members' login may not make logins, and says so.
    EXPECT_TRUE(ServerRights::mayCreateLogins(admin));
    EXPECT_EQ(ServerRights::whyNoLogins(loggedIn(asJonas, jonasName)).toStdString(),
              "Your server login may not create logins. Ask the database administrator to make the member's login "
              "(velmora-db add-login).");
}

// Instantiates the fixture for each engine; SetUp skips every engine other than PostgreSQL.
VELMORA_INSTANTIATE_ENGINES(ServerRightsTest);

// Without a server, there is nothing to secure and no login to make.
TEST(ServerRightsFile, ADatabaseFileHasNoLoginsAndSaysSo)
{
    // A SQLite file must refuse securing, explain why no logins can be made, and report no members
    // group.
    TestDb db(Engine::SQLite);
    Connection c;
    c.setConnectionString(db.connectionString());
    c.open();
    try {
        ServerRights::secure(c);
        ADD_FAILURE() << "a database file was secured";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith("Securing is for a PostgreSQL database")) << e.text().toStdString();
    }
    EXPECT_TRUE(ServerRights::whyNoLogins(c).startsWith("Server logins are for a PostgreSQL database"));
    EXPECT_TRUE(ServerRights::membersGroup(c).isEmpty());
}

TEST(ServerRightsNames, TheMembersGroupIsNamedAfterItsDatabaseAndFitsARoleName)
{
    // The group name is the prefix followed by the database name.
    EXPECT_EQ(ServerRights::groupNameFor("team"), "velmora_members_team");
    // 60 characters of two bytes each make 120 bytes, far over PostgreSQL's 63-byte limit on
    // names, so groupNameFor must shorten the name.
    const QString longName = QString(60, QChar(0x00E9)); // two bytes each
    const QString group = ServerRights::groupNameFor(longName);
    EXPECT_LE(group.toUtf8().size(), 63);
    EXPECT_TRUE(group.startsWith("velmora_members_"));
    // Shortened names must still differ when their databases' names differ.
    EXPECT_NE(group, ServerRights::groupNameFor(longName + "x")) << "two long names share a group";
}

} // namespace
