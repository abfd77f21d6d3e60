/*
 * Tests the demo data on both engines: the fixed set written by DemoData::fill, the sized sets
 * written by DemoData::generate, and the command-line tool that offers both. Shared checkers turn
 * each rule into a count query that must be zero (a violation) or above zero (a state that must
 * exist), and the failure message names the rule. DemoFill starts with the demo already in place,
 * DemoGenerate starts with the bare schema, and Tool starts with a database that has no tables.
 * The ToolUsage tests need no server and point the tool at SQLite files in temporary folders.
 */
#include "TestDb.h"
#include "ToolRun.h"

#include "DemoData.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "settings/RegisterUnt.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// One named rule. Its sql must answer a single count, and values are bound to its named
// parameters.
struct Check
{
    const char *what;
    QString sql; // answers a count
    QVariantList values = {};
};

// Reads the single value as a number; a null result converts to 0.
qint64 count(const TestDb &db, const Check &check) { return db.value(check.sql, check.values).toLongLong(); }

// The rules every generated timesheet keeps, whichever generator wrote it.
void expectTimesheetRules(const TestDb &db, const QDate &first, const QDate &last)
{
    // Each query counts rows that break a rule, so every count must be zero. The hours limit adds
    // up all tasks of one member on one day: 5 and 4 hours make 9 and pass, while 20 and 5 make 25
    // and fail. Each booking must also fall between its task's issue and approval days and within
    // first..last.
    const QList<Check> violations = {
        {"a member above 24 hours on a day",
         "select count(*) from (select HOR_PERSONID, HOR_DATE from HOURS group by HOR_PERSONID, HOR_DATE "
         "having sum(HOR_TIME) > 24) x"},
        {"two entries of one member on one task and day",
         "select count(*) from (select HOR_PERSONID from HOURS group by HOR_PERSONID, HOR_TASKID, HOR_DATE "
         "having count(*) > 1) x"},
        {"a booking before its task was issued",
         "select count(*) from HOURS h join TASKS t on t.TSK_ID = h.HOR_TASKID where h.HOR_DATE < t.TSK_ISSUEDATE"},
        {"a booking after its task was approved",
         "select count(*) from HOURS h join TASKS t on t.TSK_ID = h.HOR_TASKID "
         "where t.TSK_COMPLETEDATE is not null and h.HOR_DATE > t.TSK_COMPLETEDATE"},
        {"a booking outside the booked days", "select count(*) from HOURS where HOR_DATE < :First or HOR_DATE > :Last",
         {first, last}},
        {"a booking without hours or note", "select count(*) from HOURS where HOR_TIME <= 0 or HOR_NOTE = ''"},
        {"a booking on a task nobody is assigned to",
         "select count(*) from HOURS h join TASKS t on t.TSK_ID = h.HOR_TASKID where t.TSK_CURASSIGNID is null"},
    };
    for (const Check &c : violations)
        EXPECT_EQ(count(db, c), 0) << c.what;

    // Weekdays are checked here: the engines name them differently.
    Connection conn;
    conn.setConnectionString(db.connectionString());
    conn.open();
    // Dates are read back and tested in Qt, where dayOfWeek runs from 1 (Monday) to 7 (Sunday), so
    // anything above 5 is a weekend.
    ResultSet rs = Command(conn).open("select distinct HOR_DATE from HOURS");
    while (rs.next()) {
        const QDate day = rs.value(0).toDate();
        // An invalid date would make the weekday test meaningless, so the helper returns at the
        // first one.
        ASSERT_TRUE(day.isValid());
        EXPECT_LE(day.dayOfWeek(), 5) << "booked on a weekend: " << day.toString(Qt::ISODate).toStdString();
    }
}

// Every task state must be present for the windows and reports to show something.
void expectEveryTaskState(const TestDb &db)
{
    // Today is read once so that every query in the check compares against the same day.
    const QDate today = QDate::currentDate();
    // Each state must have at least one task. "In progress" means assigned, 10 to 90 percent done
    // and due after today. "Reported done" means 100 percent with TSK_COMPLETEDATE still null,
    // that is, not yet approved.
    const QList<Check> present = {
        {"open and unassigned", "select count(*) from TASKS where TSK_COMPLETEDATE is null and TSK_CURASSIGNID is null"},
        {"assigned and in progress",
         "select count(*) from TASKS where TSK_COMPLETEDATE is null and TSK_CURASSIGNID is not null "
         "and TSK_COMPLETE between 10 and 90 and TSK_ESTIMATEDATE > :Today",
         {today}},
        {"overdue",
         "select count(*) from TASKS where TSK_COMPLETEDATE is null and TSK_COMPLETE < 100 and TSK_ESTIMATEDATE < :Today",
         {today}},
        {"reported done", "select count(*) from TASKS where TSK_COMPLETE = 100 and TSK_COMPLETEDATE is null"},
        {"approved", "select count(*) from TASKS where TSK_COMPLETEDATE is not null"},
        {"without a type", "select count(*) from TASKS where TSK_TYPEID is null"},
        {"with a type", "select count(*) from TASKS where TSK_TYPEID is not null"},
        {"with estimated hours", "select count(*) from TASKS where TSK_ESTIMATEHOURS > 0"},
        {"without estimated hours", "select count(*) from TASKS where TSK_ESTIMATEHOURS is null"},
        {"with notes", "select count(*) from TASKS where TSK_NOTES is not null"},
    };
    for (const Check &c : present)
        EXPECT_GT(count(db, c), 0) << "no task " << c.what;

    // Contradictions that must never occur: an approval before the issue day or after today, an
    // approval below 100 percent, a percentage outside 0..100, or a missing issue or due day.
    const QList<Check> never = {
        {"approved before it was issued", "select count(*) from TASKS where TSK_COMPLETEDATE < TSK_ISSUEDATE"},
        {"approved without being done", "select count(*) from TASKS where TSK_COMPLETEDATE is not null and TSK_COMPLETE <> 100"},
        {"with a percentage outside 0 to 100", "select count(*) from TASKS where TSK_COMPLETE < 0 or TSK_COMPLETE > 100"},
        {"issued in the future", "select count(*) from TASKS where TSK_ISSUEDATE > :Today", {today}},
        {"without issue or due day", "select count(*) from TASKS where TSK_ISSUEDATE is null or TSK_ESTIMATEDATE is null"},
        {"approved in the future", "select count(*) from TASKS where TSK_COMPLETEDATE > :Today", {today}},
    };
    for (const Check &c : never)
        EXPECT_EQ(count(db, c), 0) << "a task " << c.what;
}

// Every project must have one or two managers. When someoneManagesNothing is set, at least one
// member must manage no project; a one-member team cannot meet that, because its only member must
// manage every project.
void expectManagers(const TestDb &db, bool someoneManagesNothing)
{
    EXPECT_EQ(db.value("select count(*) from PROJECTS p where not exists "
                       "(select 1 from MANAGERS m where m.PM_PROJECTID = p.PRJ_ID)")
                  .toInt(),
              0)
        << "a project without a manager";
    EXPECT_EQ(db.value("select count(*) from PROJECTS p where (select count(*) from MANAGERS m "
                       "where m.PM_PROJECTID = p.PRJ_ID) > 2")
                  .toInt(),
              0)
        << "a project with more than two managers";
    const int idle = db.value("select count(*) from PERSONS where PRN_ID not in (select PM_PERSONID from MANAGERS)").toInt();
    if (someoneManagesNothing) {
        EXPECT_GT(idle, 0) << "every member manages something";
    }
}

// ---------------------------------------------------------------------------

class DemoFill : public EngineTest
{
protected:
    // Each test of this fixture starts with the fixed demo set already written.
    TestDb::Content content() const override { return TestDb::Content::Demo; }
};

TEST_P(DemoFill, TimesheetKeepsTheDailyLimitAndTheTaskDays)
{
    const QDate today = QDate::currentDate();
    // The fixed set is checked against a 14-day window ending today; for example, days 1 to 14
    // when today is the 14th.
    expectTimesheetRules(db(), today.addDays(-13), today);
    EXPECT_GT(db().value("select count(*) from HOURS").toInt(), 40);
    // A believable working day, not merely a legal one.
    EXPECT_GE(db().value("select min(s) from (select sum(HOR_TIME) s from HOURS group by HOR_PERSONID, HOR_DATE) x").toDouble(), 6.0);
    // Each member-day total must lie between 6 and 8 hours. The minimum and maximum over the
    // grouped sums check both ends with one query each.
    EXPECT_LE(db().value("select max(s) from (select sum(HOR_TIME) s from HOURS group by HOR_PERSONID, HOR_DATE) x").toDouble(), 8.0);
    // At least 6 distinct members book hours, while the team itself has 6 to 8 members, as the
    // next test checks.
    EXPECT_GE(db().value("select count(distinct HOR_PERSONID) from HOURS").toInt(), 6) << "most members book hours";
}

TEST_P(DemoFill, HasTasksInEveryState)
{
    expectEveryTaskState(db());
}

TEST_P(DemoFill, TeamAndProjectsHaveTheirShape)
{
    // Structure rules: login names in upper case, example addresses only, 2 or 3 groups per
    // project, 2 or 3 parts per group, at least 2 tasks per part, and an issuer on every task.
    const QList<Check> zero = {
        {"a login name not in upper case", "select count(*) from PERSONS where PRN_NAME <> upper(PRN_NAME)"},
        {"a member without an example address",
         "select count(*) from PERSONS where PRN_MAIL is null or PRN_MAIL not like '%@example.%'"},
        {"a project without 2 or 3 groups",
         "select count(*) from PROJECTS p where (select count(*) from GROUPS g where g.GRP_PROJECTID = p.PRJ_ID) "
         "not between 2 and 3"},
        {"a group without 2 or 3 parts",
         "select count(*) from GROUPS g where (select count(*) from PARTS r where r.PRT_GROUPID = g.GRP_ID) not between 2 and 3"},
        {"a part with fewer than 2 tasks",
         "select count(*) from PARTS r where (select count(*) from TASKS t where t.TSK_PARTID = r.PRT_ID) < 2"},
        {"a task issued by nobody", "select count(*) from TASKS where TSK_ISSUEDPERSONID is null"},
    };
    for (const Check &c : zero)
        EXPECT_EQ(count(db(), c), 0) << c.what;

    const int members = db().value("select count(*) from PERSONS").toInt();
    EXPECT_GE(members, 6);
    EXPECT_LE(members, 8);
    EXPECT_EQ(db().value("select count(*) from PROJECTS").toInt(), 2);
    EXPECT_GE(db().value("select count(*) from Types").toInt(), 4);
    // true: the fixed demo must have a member who manages nothing, as the Tool test also expects
    // of JONAS.
    expectManagers(db(), true);

    EXPECT_EQ(db().value("select count(*) from VERSION").toInt(), 1);
    // Exactly one VERSION row, holding the same text the generate and Tool tests expect.
    EXPECT_EQ(db().value("select VERSION from VERSION").toString(), "Velmora 1.0");
}

TEST_P(DemoFill, NotesAreRtfAndAttachmentsHoldTheirBytes)
{
    Connection conn;
    conn.setConnectionString(cs());
    conn.open();
    Command cmd(conn);

    int notes = 0;
    // Notes are stored as RTF bytes. Each note must start with the RTF header, end with a closing
    // brace once whitespace is trimmed, and contain at least one bold run, which is \b followed by
    // a space.
    ResultSet rs = cmd.open("select TSK_NOTES from TASKS where TSK_NOTES is not null");
    while (rs.next()) {
        const QByteArray rtf = rs.value(0).toByteArray();
        EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.left(40).toStdString();
        EXPECT_TRUE(rtf.trimmed().endsWith('}')) << rtf.right(40).toStdString();
        EXPECT_TRUE(rtf.contains("\\b ")) << "no bold text in " << rtf.toStdString();
        ++notes;
    }
    EXPECT_GE(notes, 2);

    int attachments = 0;
    ResultSet files = cmd.open("select ATM_ORGFILE, ATM_BLOB from ATTACHMENTS");
    while (files.next()) {
        const QString name = files.value(0).toString();
        const QByteArray bytes = files.value(1).toByteArray();
        EXPECT_FALSE(name.isEmpty());
        // Stored names must be bare file names, with neither a slash nor a backslash.
        EXPECT_FALSE(name.contains('/') || name.contains('\\')) << "a folder in " << name.toStdString();
        // At least 200 bytes and at least one line break, so the content is multi-line text and
        // not an empty or one-line stub.
        EXPECT_GE(bytes.size(), 200) << name.toStdString();
        EXPECT_TRUE(bytes.contains('\n')) << name.toStdString();
        ++attachments;
    }
    EXPECT_GE(attachments, 1);
    // No attachment may point to a task that does not exist.
    EXPECT_EQ(db().value("select count(*) from ATTACHMENTS where ATM_TASKID not in (select TSK_ID from TASKS)").toInt(), 0);
}

VELMORA_INSTANTIATE_ENGINES(DemoFill);

// ---------------------------------------------------------------------------

class DemoGenerate : public EngineTest
{
protected:
    // The connection is opened on first use, so a test that never calls this opens no second
    // connection. cs() is only valid after SetUp has made the database.
    Connection &connection()
    {
        if (!m_conn.isOpen()) {
            m_conn.setConnectionString(cs());
            m_conn.open();
        }
        return m_conn;
    }

private:
    Connection m_conn;
};

TEST_P(DemoGenerate, FailureLeavesNothingBehind)
{
    // Without ATTACHMENTS the demo fails after the members and tasks are in.
    db().exec("drop table ATTACHMENTS");
    // fill must throw. The check below finds every earlier table empty, which shows that the rows
    // written before the failure were not kept.
    EXPECT_THROW(DemoData::fill(connection()), DbError);
    for (const char *table : {"PERSONS", "Types", "PROJECTS", "MANAGERS", "TASKS", "HOURS"})
        EXPECT_EQ(db().value(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 0) << table;
}

TEST_P(DemoGenerate, ProducesTheRequestedCountsAndKeepsTheRules)
{
    struct Case
    {
        const char *name;
        DemoData::Size size;
    };
    // Each Size lists projects first, members fifth and days of bookings last. For example, {2, 3,
    // 2, 4, 5, 14} must give 2 projects, 12 parts, 48 tasks and 5 members.
    const Case cases[] = {
        {"one of everything", {1, 1, 1, 1, 1, 7}},
        {"several members", {2, 3, 2, 4, 5, 14}},
        {"structure without tasks", {2, 2, 2, 0, 3, 10}},
        {"no bookings", {1, 2, 2, 3, 2, 0}},
        {"more members than first names", {1, 1, 1, 2, 45, 3}},
    };
    const QDate today = QDate::currentDate();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fresh database, because generating into the fixture's database
        // would add to the previous case's rows.
        TestDb fresh(engine());
        ASSERT_TRUE(fresh.available()) << fresh.skipReason().toStdString();
        {
            // The connection goes out of scope before the counts are read through fresh's own
            // short connections.
            Connection conn;
            conn.setConnectionString(fresh.connectionString());
            conn.open();
            EXPECT_NO_DB_ERROR(DemoData::generate(conn, c.size));
        }
        const DemoData::Size &s = c.size;
        const int groups = s.projects * s.groupsPerProject;
        const int parts = groups * s.partsPerGroup;
        EXPECT_EQ(fresh.value("select count(*) from PROJECTS").toInt(), s.projects);
        EXPECT_EQ(fresh.value("select count(*) from GROUPS").toInt(), groups);
        EXPECT_EQ(fresh.value("select count(*) from PARTS").toInt(), parts);
        EXPECT_EQ(fresh.value("select count(*) from TASKS").toInt(), parts * s.tasksPerPart);
        EXPECT_EQ(fresh.value("select count(*) from PERSONS").toInt(), s.members);
        // Names must stay unique even in the 45-member case, whose label says the members
        // outnumber the available first names.
        EXPECT_EQ(fresh.value("select count(distinct PRN_NAME) from PERSONS").toInt(), s.members) << "names repeat";
        EXPECT_EQ(fresh.value("select count(*) from PERSONS where PRN_NAME <> upper(PRN_NAME)").toInt(), 0);
        EXPECT_EQ(fresh.value("select VERSION from VERSION").toString(), "Velmora 1.0");
        // Only a team of two or more can leave someone managing nothing.
        expectManagers(fresh, s.members >= 2);
        // The window ends today and spans daysOfBookings days: 7 gives today-6 to today. With 0 it
        // starts tomorrow, so any booking at all would fall outside it.
        expectTimesheetRules(fresh, today.addDays(1 - s.daysOfBookings), today);
        if (s.daysOfBookings == 0 || s.tasksPerPart == 0) {
            EXPECT_EQ(fresh.value("select count(*) from HOURS").toInt(), 0);
        }
    }
}

TEST_P(DemoGenerate, ALargerTeamHasEveryTaskStateAndBusyDays)
{
    const DemoData::Size size{2, 3, 3, 10, 6, 28};
    DemoData::generate(connection(), size);
    expectEveryTaskState(db());
    const QDate today = QDate::currentDate();
    expectTimesheetRules(db(), today.addDays(1 - size.daysOfBookings), today);
    // Must be more than 90 bookings. Six members booking on most of the roughly 20 working days in
    // 28 days would give well above that.
    EXPECT_GT(db().value("select count(*) from HOURS").toInt(), 6 * 15) << "most members book on most working days";
    EXPECT_GT(db().value("select count(*) from ATTACHMENTS where length(ATM_BLOB) > 0").toInt(), 0);
}

TEST_P(DemoGenerate, AddsToADemoDatabaseWithoutBreakingIt)
{
    // generate runs after fill on the same database, and the counts add up: 2 demo projects plus
    // 2, and 7 demo members plus 4.
    DemoData::fill(connection());
    const DemoData::Size size{2, 2, 2, 5, 4, 14};
    DemoData::generate(connection(), size);
    EXPECT_EQ(db().value("select count(*) from PROJECTS").toInt(), 2 + 2);
    EXPECT_EQ(db().value("select count(*) from PERSONS").toInt(), 7 + 4);
    const QDate today = QDate::currentDate();
    // The fixed demo's 14-day window still has to hold after generate; the size's 14 days give the
    // same window.
    expectTimesheetRules(db(), today.addDays(-13), today);
}

TEST_P(DemoGenerate, IsDeterministic)
{
    const DemoData::Size size{2, 2, 3, 6, 5, 21};
    DemoData::generate(connection(), size);
    // A second fresh database on the same engine gets the same size. Equal counts, sums and
    // largest description on both show that generate writes the same data each time it runs.
    TestDb other(engine());
    ASSERT_TRUE(other.available());
    {
        Connection conn;
        conn.setConnectionString(other.connectionString());
        conn.open();
        DemoData::generate(conn, size);
    }
    for (const char *sql : {"select count(*) from HOURS", "select sum(HOR_TIME) from HOURS",
                            "select count(*) from TASKS where TSK_COMPLETEDATE is not null",
                            "select sum(TSK_COMPLETE) from TASKS", "select max(TSK_DESC) from TASKS",
                            "select count(*) from TASKS where TSK_CURASSIGNID is null"})
        EXPECT_EQ(db().value(sql).toString(), other.value(sql).toString()) << sql;
}

TEST_P(DemoGenerate, RefusesImpossibleSizes)
{
    // Each size has one bad field: a negative count in any position, or zero members. Zero tasks
    // and zero days are valid sizes in the counts test above.
    const DemoData::Size sizes[] = {
        {-1, 1, 1, 1, 1, 1}, {1, -1, 1, 1, 1, 1}, {1, 1, -1, 1, 1, 1},
        {1, 1, 1, -1, 1, 1}, {1, 1, 1, 1, 0, 1},  {1, 1, 1, 1, 1, -1},
    };
    for (const DemoData::Size &s : sizes)
        EXPECT_THROW(DemoData::generate(connection(), s), DbError);
    // After all the refusals, nothing may have been written and no transaction may be left open,
    // so the connection stays usable.
    EXPECT_EQ(db().value("select count(*) from PERSONS").toInt(), 0);
    EXPECT_FALSE(connection().inTransaction());
}

VELMORA_INSTANTIATE_ENGINES(DemoGenerate);

// ---------------------------------------------------------------------------
// The velmora-db program, run as the user would run it.

class Tool : public EngineTest
{
protected:
    // Tool tests start from a database with no tables, so the tool's own commands must create
    // them.
    TestDb::Content content() const override { return TestDb::Content::Empty; }
};

TEST_P(Tool, CreateMakesTheTablesOnceAndThenRefuses)
{
    REQUIRE_TOOL();
    const ToolRun first = runTool({"create", cs()});
    ASSERT_EQ(first.exitCode, 0) << show(first);
    // After create, the schema exists with no projects, and the output must not echo the password
    // from the connection string.
    EXPECT_EQ(db().value("select VERSION from VERSION").toString(), "Velmora 1.0");
    EXPECT_EQ(db().value("select count(*) from PROJECTS").toInt(), 0);
    EXPECT_FALSE(first.out.contains("Password=")) << "the password is shown: " << show(first);

    // A second create must exit with code 1 and say the tables already exist, leaving the single
    // VERSION row unchanged.
    const ToolRun second = runTool({"create", cs()});
    EXPECT_EQ(second.exitCode, 1) << show(second);
    EXPECT_TRUE(second.err.contains("already exists")) << show(second);
    EXPECT_EQ(db().value("select count(*) from VERSION").toInt(), 1);
}

TEST_P(Tool, DemoFillsOnceAndThenRefuses)
{
    REQUIRE_TOOL();
    const ToolRun first = runTool({"demo", cs()});
    ASSERT_EQ(first.exitCode, 0) << show(first);
    EXPECT_EQ(db().value("select count(*) from PROJECTS").toInt(), 2);
    EXPECT_TRUE(first.out.contains("TASKS")) << show(first);
    // Who to log in as, and what each one manages.
    EXPECT_TRUE(first.out.contains("Log in with one of these member names")) << show(first);
    // Each member name is followed by padding spaces, then either the projects that member manages
    // or a note that they manage none.
    EXPECT_TRUE(first.out.contains(QRegularExpression("ANNA +manages Helpdesk tool, Web shop"))) << show(first);
    EXPECT_TRUE(first.out.contains(QRegularExpression("JONAS +team member, manages no project"))) << show(first);

    // A second demo must be refused on a database that already holds projects, leaving the project
    // and VERSION counts unchanged.
    const ToolRun second = runTool({"demo", cs()});
    EXPECT_EQ(second.exitCode, 1) << show(second);
    EXPECT_TRUE(second.err.contains("already holds projects")) << show(second);
    EXPECT_EQ(db().value("select count(*) from PROJECTS").toInt(), 2);
    EXPECT_EQ(db().value("select count(*) from VERSION").toInt(), 1);
}

TEST_P(Tool, RefusesADatabaseOfAnotherProgram)
{
    REQUIRE_TOOL();
    // A foreign table marks the database as belonging to another program. Every command must
    // refuse it, and no VERSION table may appear, so selecting from it throws.
    db().exec("create table INVOICES (ID integer)");
    for (const char *command : {"create", "demo", "generate"}) {
        const ToolRun r = runTool({command, cs()});
        EXPECT_EQ(r.exitCode, 1) << command << "\n" << show(r);
        // Either message is accepted: one naming the foreign table, or one saying something
        // already exists.
        EXPECT_TRUE(r.err.contains("INVOICES", Qt::CaseInsensitive) || r.err.contains("already exists")) << show(r);
    }
    EXPECT_THROW(db().value("select count(*) from VERSION"), DbError) << "tables were created beside another program's";
}

TEST_P(Tool, GenerateReportsTheCounts)
{
    REQUIRE_TOOL();
    // Options are accepted both as separate arguments and in --name=value form. 2*2*2*3 gives 24
    // tasks, which the report must print after TASKS.
    const ToolRun r = runTool({"generate", cs(), "--projects", "2", "--groups=2", "--parts", "2", "--tasks", "3", "--members",
                           "4", "--days", "7"});
    ASSERT_EQ(r.exitCode, 0) << show(r);
    EXPECT_EQ(db().value("select count(*) from TASKS").toInt(), 2 * 2 * 2 * 3);
    EXPECT_EQ(db().value("select count(*) from PERSONS").toInt(), 4);
    EXPECT_TRUE(r.out.contains(QRegularExpression("TASKS\\s+24\\b"))) << show(r);
}

VELMORA_INSTANTIATE_ENGINES(Tool);

// Every case must exit with 1, state the problem on standard error and print nothing on standard
// output. Afterwards the SQLite file must still not exist, so no refused command created it.
TEST(ToolUsage, BadUsageExitsWithOneAndSaysWhy)
{
    REQUIRE_TOOL();
    QTemporaryDir dir;
    // This file is never created; every case that needs a valid connection string points here.
    const QString sqlite = "Provider=SQLite;Data Source=" + dir.filePath("team.db");
    const struct
    {
        QStringList args;
        const char *says;
    } cases[] = {
        {{}, "no command"},
        {{"drop", sqlite}, "unknown command"},
        {{"create"}, "connection string"},
        {{"create", sqlite, sqlite}, "connection string"},
        {{"create", sqlite, "--projects", "2"}, "--projects"},
        {{"generate", sqlite, "--tasks"}, "needs a value"},
        {{"generate", sqlite, "--tasks", "many"}, "--tasks"},
        {{"generate", sqlite, "--members", "0"}, "--members"},
        {{"generate", sqlite, "--days", "1", "--days", "2"}, "twice"},
        {{"register", "Team"}, "name and a connection string"},
        {{"register", "A=B", sqlite}, "'='"},
        {{"create", "Provider=Access;Data Source=x.mdb"}, "Access"},
        {{"create", "Provider=SQLite;Data Source=" + dir.filePath("missing/team.db")}, "does not exist"},
        {{"secure"}, "connection string"},
        {{"secure", sqlite, "--logins"}, "--logins"},
        {{"add-login", "ANNA"}, "member's name and a connection string"},
        {{"add-login", "ANNA", sqlite}, "--password-stdin"},
        {{"add-login", "ANNA", sqlite, "--password-stdin", "--password-stdin"}, "twice"},
        {{"demo", sqlite, "--password-stdin"}, "--password-stdin"},
        {{"create", sqlite, "--logins"}, "--logins"},
        {{"demo", sqlite, "--logins"}, "for a PostgreSQL database"},
        {{"secure", sqlite}, "for a PostgreSQL database"},
        {{"add-login", "ANNA", sqlite, "--password-stdin"}, "for a PostgreSQL database"},
    };
    for (const auto &c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString() << "\n" << show(r);
        EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << "\n" << show(r);
        EXPECT_TRUE(r.out.isEmpty()) << show(r);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("team.db"))) << "a refused command left a file behind";

    // --help exits with 0 and lists each command as the tool's name followed by that command.
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *command : {"create", "demo", "generate", "secure", "add-login", "register"})
        EXPECT_TRUE(help.out.contains(QStringLiteral("velmora-db %1").arg(command))) << show(help);
}

TEST(ToolUsage, DemoCreatesAMissingSqliteFile)
{
    REQUIRE_TOOL();
    QTemporaryDir dir;
    const QString path = dir.filePath("new team.db");
    // The path contains a space, so the Data Source value is quoted. demo must create the missing
    // file and fill it.
    const QString cs = "Provider=SQLite;Data Source=\"" + path + "\"";
    const ToolRun r = runTool({"demo", cs});
    ASSERT_EQ(r.exitCode, 0) << show(r);
    Connection conn;
    conn.setConnectionString(cs);
    conn.open();
    EXPECT_EQ(Command(conn).selectValue("select count(*) from PROJECTS").toInt(), 2);
}

TEST(ToolUsage, RegisterReplacesAConnectionOfTheSameName)
{
    REQUIRE_TOOL();
    // The tool writes to the store this test binary reads.
    QDir configHome = QFileInfo(SettingsFilePath()).dir();
    // The parent of the settings file's folder becomes the tool's XDG_CONFIG_HOME and HOME, so the
    // tool and this binary read and write the same sandboxed store.
    configHome.cdUp();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome.absolutePath());
    env.insert("HOME", configHome.absolutePath());

    const QStringList before = {"Team=Provider=SQLite;Data Source=/old/team.db", "Other=Provider=SQLite;Data Source=/o.db"};
    ASSERT_TRUE(WriteConnections(&before));
    // The latest connection starts empty, so the test can see which registration sets it.
    ASSERT_TRUE(WriteLatestConnection(""));

    // Registering TEAM replaces Team, so names are matched without regard to case. Sorting makes
    // the comparison independent of the stored order.
    const ToolRun r = runTool({"register", "TEAM", "Provider=SQLite;Data Source=/new/team.db"}, env);
    ASSERT_EQ(r.exitCode, 0) << show(r);
    QStringList after;
    ReadConnections(&after);
    after.sort();
    EXPECT_EQ(after, QStringList({"Other=Provider=SQLite;Data Source=/o.db", "TEAM=Provider=SQLite;Data Source=/new/team.db"}));

    const ToolRun added = runTool({"register", "Server", "Provider=PostgreSQL;Host=db;Database=team"}, env);
    ASSERT_EQ(added.exitCode, 0) << show(added);
    ReadConnections(&after);
    EXPECT_EQ(after.size(), 3);
    EXPECT_TRUE(after.contains("Server=Provider=PostgreSQL;Host=db;Database=team"));
    EXPECT_EQ(ReadLatestConnection(), "TEAM") << "the first registered is offered first; a later one changes nothing";

    // The store is emptied at the end so that later tests in this binary start without these
    // entries.
    const QStringList none;
    WriteConnections(&none);
}

} // namespace
