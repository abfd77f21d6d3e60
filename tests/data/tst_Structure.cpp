/*
 * Runs the data module's project, group, part and task structure through each database engine:
 * listing, creating, renaming, deleting and checking whether a row may be deleted. Each test seeds
 * rows with the fixture helpers (project, group, part, task, person, type, book) or with direct
 * SQL. It then calls a TdmMain member through dm and checks the stored rows with count and value,
 * along with the messages recorded in messages.shown. StructureTest adds listed, which reads task
 * names through OpenTasks, and forgetUser, which removes the logged-in member's PERSONS row.
 * DeleteTest builds a target branch and an untouched twin branch, so every delete can be shown to
 * stay inside its own branch.
 */
#include "DataFixture.h"

namespace {

class StructureTest : public DataTest
{
protected:
    // What the tree lists for a part: the names of its tasks, sorted.
    QStringList listed(int partId)
    {
        Dataset *tasks = dm.OpenTasks(partId);
        if (!tasks)
            return {"<none>"};
        QStringList names;
        for (tasks->first(); !tasks->eof(); tasks->next())
            names << tasks->fieldByName("TSK_DESC")->asString();
        names.sort();
        return names;
    }
    // Another console deletes the logged-in member: the login has no member row behind it.
    void forgetUser()
    {
        // me is the fixture's logged-in member id. After this delete, any write that needs that
        // member, such as the first manager row of a new project, fails in the database.
        sql().execute("delete from PERSONS where PRN_ID = :ID", {me});
    }
};

TEST_P(StructureTest, OpenProjectsListsEveryProjectAndForgetsTheSelection)
{
    // Two projects are created after the data module connected, so the listing must query again
    // rather than reuse rows read earlier.
    const int a = project("ALPHA");
    const int b = project("BETA");
    // Opening groups selects project a, so the ProjectID check below shows that OpenProjects
    // clears that selection.
    ASSERT_TRUE(dm.OpenGroups(a));
    Dataset *projects = dm.OpenProjects();
    ASSERT_EQ(projects, dm.Projects);
    EXPECT_EQ(dm.ProjectID(), 0);
    EXPECT_EQ(projects->recordCount(), 2) << "projects made since connecting appear";
    EXPECT_EQ(projects->recNo(), 0);
    EXPECT_TRUE(projects->locate("PRJ_ID", a));
    EXPECT_EQ(projects->fieldByName("PRJ_NAME")->asString(), "ALPHA");
    EXPECT_TRUE(projects->locate("PRJ_ID", b));
    EXPECT_TRUE(projects->fieldByName("PRJ_ID")->readOnly);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The listing follows PRJ_ID, which grows with creation, not the name. The renamed project keeps
// its place: CHARLIE, ALPHA 2, BRAVO, DELTA.
TEST_P(StructureTest, ProjectsAreListedInTheOrderTheyWereMadeAlsoAfterARename)
{
    for (const char *name : {"CHARLIE", "ALPHA", "BRAVO", "DELTA"})
        project(name);
    dm.OpenProjects();
    // The third argument is the name as last read. It equals the stored name here, so the rename
    // is written.
    ASSERT_TRUE(dm.RenameProject(value("select PRJ_ID from PROJECTS where PRJ_NAME = 'ALPHA'").toInt(), "ALPHA 2", "ALPHA"));
    Dataset *projects = dm.OpenProjects();
    QStringList names;
    QList<int> ids;
    for (projects->first(); !projects->eof(); projects->next()) {
        names << projects->fieldByName("PRJ_NAME")->asString();
        ids << projects->fieldByName("PRJ_ID")->asInteger();
    }
    EXPECT_EQ(names, QStringList({"CHARLIE", "ALPHA 2", "BRAVO", "DELTA"}));
    // Ascending ids together with the expected names show that rows are ordered by id and not
    // alphabetically.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_P(StructureTest, ListingsFollowTheTreeAndSelectingAProjectNarrowsItsManagers)
{
    const int a = project("A"), b = project("B");
    const int bob = person("BOB");
    // Three manager rows: project a has me and BOB, project b has only BOB.
    for (auto [p, m] : {std::pair{a, me}, {a, bob}, {b, bob}})
        sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {p, m});
    const int g1 = group(a, "FIRST"), g2 = group(a, "SECOND");
    group(b, "OTHER");
    const int p1 = part(g1, "ONE"), p2 = part(g1, "TWO");
    part(g2, "ELSEWHERE");
    task(p1, {}, "T1");
    // Requerying before any project is selected shows all three manager rows unfiltered.
    dm.People->requery();
    dm.Managers->requery();
    EXPECT_EQ(dm.Managers->recordCount(), 3) << "not narrowed before the first selection";

    Dataset *groups = dm.OpenGroups(a);
    ASSERT_EQ(groups, dm.Groups);
    EXPECT_EQ(dm.ProjectID(), a);
    ASSERT_EQ(groups->recordCount(), 2);
    EXPECT_EQ(groups->fieldByName("GRP_ID")->asInteger(), g1) << "positioned on the first row";
    EXPECT_EQ(groups->fieldByName("GRP_NAME")->asString(), "FIRST") << "fixed-width names lose their padding";
    // Selecting project a filters Managers to PM_PROJECTID = a, which leaves 2 of the 3 rows.
    // Selecting b below leaves BOB's single row.
    EXPECT_EQ(dm.Managers->recordCount(), 2);
    EXPECT_TRUE(dm.Managers->isFiltered());
    EXPECT_EQ(dm.Managers->filter(), QString("PM_PROJECTID = %1").arg(a));
    // The "Member" column is searched by the person's name, not by PM_PERSONID.
    EXPECT_TRUE(dm.Managers->locate("Member", "BOB"));
    dm.OpenGroups(b);
    EXPECT_EQ(dm.Managers->recordCount(), 1);

    Dataset *parts = dm.OpenParts(g1);
    ASSERT_EQ(parts, dm.Parts);
    ASSERT_EQ(parts->recordCount(), 2);
    EXPECT_EQ(parts->fieldByName("PRT_ID")->asInteger(), p1);
    EXPECT_TRUE(parts->locate("PRT_ID", p2));
    EXPECT_EQ(listed(p1), QStringList({"T1"}));
    EXPECT_EQ(listed(p2), QStringList());

    // After disconnecting, each Open call returns nullptr without changing ProjectID and without
    // showing a message.
    dm.Disconnect();
    EXPECT_EQ(dm.ProjectID(), 0) << "the next login starts without a project";
    EXPECT_EQ(dm.OpenGroups(a), nullptr);
    EXPECT_EQ(dm.ProjectID(), 0) << "not connected: nothing else happens";
    EXPECT_EQ(dm.OpenParts(g1), nullptr);
    EXPECT_EQ(dm.OpenTasks(p1), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(StructureTest, TaskListingAppliesTheTypeFilterAndHidesApprovedTasksUnlessAsked)
{
    const int p = part(group(project()));
    const int t3 = type("three"), t4 = type("four"), t5 = type("five");
    const QDate day(2026, 5, 10);
    task(p, {t3}, "OF3");
    task(p, {t4}, "OF4");
    task(p, {t5}, "OF5");
    task(p, {}, "UNTYPED");
    // This task has a fourth field set and is left out unless completed tasks are included, so
    // that field acts as the approval date.
    task(p, {t3, {}, {}, day}, "APPROVED3");
    const QString three = QString::number(t3), five = QString::number(t5);

    const struct
    {
        bool includeCompleted;
        QStringList filter;
        QStringList expected;
    } cases[] = {
        {false, {}, {"OF3", "OF4", "OF5", "UNTYPED"}},
        {true, {}, {"APPROVED3", "OF3", "OF4", "OF5", "UNTYPED"}},
        {false, {three, five}, {"OF3", "OF5", "UNTYPED"}},
        {true, {three, five}, {"APPROVED3", "OF3", "OF5", "UNTYPED"}},
        {false, {"junk"}, {"OF3", "OF4", "OF5", "UNTYPED"}},
    };
    // Worked case: filter {three, five} with completed tasks hidden lists OF3, OF5 and UNTYPED.
    // Untyped tasks always pass. A filter holding only "junk" lists every type, the same as an
    // empty filter.
    for (const auto &c : cases) {
        dm.SetIncludeCompleted(c.includeCompleted);
        // TypeFilter returns a reference, so assigning to it replaces the filter the next
        // OpenTasks reads.
        dm.TypeFilter() = c.filter;
        EXPECT_EQ(listed(p), c.expected) << c.includeCompleted << " " << c.filter.join(",").toStdString();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Pins the exact statement text. Each filter id gets its own line, every id but the last ends with
// a comma, and the list closes with the null-type alternative. Part 12 need not exist: the
// statement is built anyway.
TEST_P(StructureTest, TaskListingStatementHasOneLinePerFilterEntry)
{
    dm.SetIncludeCompleted(false);
    dm.TypeFilter() = QStringList{"3", "5"};
    ASSERT_TRUE(dm.OpenTasks(12));
    EXPECT_EQ(dm.Tasks->sql().split('\n'),
              QStringList({"select TSK_ID, TSK_DESC, TSK_COMPLETEDATE from TASKS where TSK_PARTID =12",
                           "and TSK_COMPLETEDATE is null", "and (TSK_TYPEID in (", "3,", "5) or TSK_TYPEID is null)"}));
    dm.SetIncludeCompleted(true);
    dm.TypeFilter().clear();
    // With completed tasks included and an empty filter, the statement is only the first line,
    // with no trailing newline.
    ASSERT_TRUE(dm.OpenTasks(12));
    EXPECT_EQ(dm.Tasks->sql(), "select TSK_ID, TSK_DESC, TSK_COMPLETEDATE from TASKS where TSK_PARTID =12");
}

TEST_P(StructureTest, CreatedRowsCarryTheirOwnIdentifiersAndDefaults)
{
    const int p = dm.CreateProject("NEW");
    ASSERT_GT(p, 0);
    EXPECT_EQ(value("select PRJ_NAME from PROJECTS where PRJ_ID = :ID", {p}).toString(), "NEW");
    // The single MANAGERS row comes from CreateProject itself.
    EXPECT_EQ(count("select count(*) from MANAGERS"), 1);
    EXPECT_EQ(count("select count(*) from MANAGERS where PM_PROJECTID = :P and PM_PERSONID = :M", {p, me}), 1)
        << "whoever creates a project manages it";

    const int g = dm.CreateGroup(p, "G");
    ASSERT_GT(g, 0);
    // count reads the first integer column of the result, so here it returns the group's
    // GRP_PROJECTID rather than a row count.
    EXPECT_EQ(count("select GRP_PROJECTID from GROUPS where GRP_ID = :ID", {g}), p);
    const int first = dm.CreatePart(g, "SAME");
    // Equal names are not refused. The second create returns a new, larger id rather than the
    // first row's id.
    const int second = dm.CreatePart(g, "SAME");
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first) << "the second part of the same name gets the newer, larger id";
    EXPECT_EQ(count("select PRT_GROUPID from PARTS where PRT_ID = :ID", {second}), g);

    const int t = dm.CreateTask(first, "DO IT");
    ASSERT_GT(t, 0);
    ResultSet rs = sql().open("select * from TASKS where TSK_ID = :ID", {t});
    ASSERT_TRUE(rs.next());
    // Issue and estimate dates are stored at midnight of the current day.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    EXPECT_EQ(rs.value("TSK_PARTID").toInt(), first);
    EXPECT_EQ(rs.value("TSK_DESC").toString(), "DO IT");
    // The percent is written as 0, not left null, while the columns listed below stay null.
    EXPECT_EQ(rs.value("TSK_COMPLETE").toInt(), 0);
    EXPECT_FALSE(rs.value("TSK_COMPLETE").isNull());
    EXPECT_EQ(rs.value("TSK_ISSUEDATE").toDateTime(), today);
    EXPECT_EQ(rs.value("TSK_ESTIMATEDATE").toDateTime(), today);
    EXPECT_EQ(rs.value("TSK_ISSUEDPERSONID").toInt(), me);
    for (const char *column : {"TSK_TYPEID", "TSK_CURASSIGNID", "TSK_COMPLETEDATE", "TSK_NOTES", "TSK_ESTIMATEHOURS"})
        EXPECT_TRUE(rs.value(column).isNull()) << column;
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(StructureTest, ACreateLearnsItsOwnRowEvenWhenAnEqualOneFollowsAtOnce)
{
    // A trigger adds an equal part right behind ours, as another console
    // inserting the same name at the same moment would.
    if (engine() == Engine::SQLite) {
        // The SQLite trigger adds the twin row right after the insert of a part named TWIN.
        db().exec("create trigger TWIN after insert on PARTS when NEW.PRT_NAME = 'TWIN' "
                  "begin insert into PARTS (PRT_GROUPID, PRT_NAME) values (NEW.PRT_GROUPID, NEW.PRT_NAME); end");
    } else {
        // pg_trigger_depth() = 1 lets only the outer insert add a twin, so the trigger's own
        // insert does not fire it again.
        db().exec("create function twin() returns trigger language plpgsql as $$ begin "
                  "if pg_trigger_depth() = 1 then insert into PARTS (PRT_GROUPID, PRT_NAME) values (NEW.PRT_GROUPID, NEW.PRT_NAME); end if; "
                  "return NEW; end $$");
        db().exec("create trigger TWIN after insert on PARTS for each row when (NEW.PRT_NAME = 'TWIN') execute function twin()");
    }
    const int g = group(project());
    const int id = dm.CreatePart(g, "TWIN");
    EXPECT_EQ(count("select count(*) from PARTS where PRT_NAME = 'TWIN'"), 2);
    // The first inserted, smaller id is the row CreatePart wrote. Returning the largest id for
    // that name would give the trigger's row instead.
    EXPECT_EQ(id, count("select min(PRT_ID) from PARTS where PRT_NAME = 'TWIN'")) << "not the other console's row";
}

TEST_P(StructureTest, AProjectAndItsFirstManagerAreCreatedTogetherOrNotAtAll)
{
    // The PROJECTS insert itself could succeed, but the manager insert for me fails. Zero PROJECTS
    // rows afterwards shows that both inserts were undone together.
    forgetUser(); // no member to be the manager: the manager row cannot be written
    EXPECT_EQ(dm.CreateProject("ORPHAN"), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(messages.shown[0].title, "Velmora");
    EXPECT_EQ(count("select count(*) from PROJECTS"), 0);
    EXPECT_EQ(count("select count(*) from MANAGERS"), 0);
}

TEST_P(StructureTest, NamesAreStoredVerbatimUpToTheirColumnWidthAndRefusedBeyond)
{
    // One existing row per level; each case renames its own row and creates new rows under these
    // parents.
    const int p = project(), g = group(p), pt = part(g), t = task(pt);
    const struct
    {
        const char *what;
        int width;
        int existing;
        std::function<int(const QString &)> create;
        std::function<bool(const QString &, const QString &)> rename; // new name, name read
        const char *read;
    } cases[] = {
        {"project", 30, p, [&](const QString &n) { return dm.CreateProject(n); }, [&](const QString &n, const QString &r) { return dm.RenameProject(p, n, r); },
         "select PRJ_NAME from PROJECTS where PRJ_ID = :ID"},
        {"group", 30, g, [&](const QString &n) { return dm.CreateGroup(p, n); }, [&](const QString &n, const QString &r) { return dm.RenameGroup(g, n, r); },
         "select GRP_NAME from GROUPS where GRP_ID = :ID"},
        {"part", 80, pt, [&](const QString &n) { return dm.CreatePart(g, n); }, [&](const QString &n, const QString &r) { return dm.RenamePart(pt, n, r); },
         "select PRT_NAME from PARTS where PRT_ID = :ID"},
        {"task", 250, t, [&](const QString &n) { return dm.CreateTask(pt, n); }, [&](const QString &n, const QString &r) { return dm.RenameTask(t, n, r); },
         "select TSK_DESC from TASKS where TSK_ID = :ID"},
    };
    // Quotes, percent signs, a placeholder-like ":ID" and a semicolon; storing it unchanged shows
    // the name travels as a bound value.
    const QString odd = "O'Brien \"100%\" %d :ID; drop";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const QString full = QString(c.width, QChar(0x00E9)); // a letter of two bytes in UTF-8: width counts characters
        // Example for a project: 30 such letters, 60 bytes, are accepted. Thirty-one letters are
        // refused with a warning that names 30.
        const int id = c.create(full);
        EXPECT_GT(id, 0);
        EXPECT_EQ(value(c.read, {id}).toString(), full);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();

        // The sum over all four tables catches a stray row in any table, not only the one the case
        // writes to.
        const int before = count("select count(*) from PROJECTS") + count("select count(*) from GROUPS")
            + count("select count(*) from PARTS") + count("select count(*) from TASKS");
        EXPECT_EQ(c.create(full + "x"), 0);
        ASSERT_EQ(messages.shown.size(), 1);
        // Refused before the engine is asked, with the limit in words rather than a constraint's name.
        EXPECT_EQ(messages.shown[0].kind, "warning");
        EXPECT_EQ(messages.shown[0].title, "Velmora - Management Console 1.0");
        EXPECT_TRUE(messages.shown[0].text.contains(QString::number(c.width))) << messages.shown[0].text.toStdString();
        EXPECT_EQ(count("select count(*) from PROJECTS") + count("select count(*) from GROUPS") + count("select count(*) from PARTS")
                      + count("select count(*) from TASKS"),
                  before)
            << "a refused name adds no row";

        messages.clear();
        const int renamed = c.existing;
        // The rename passes the stored name as the name read, so no conflict is reported.
        EXPECT_TRUE(c.rename(odd, value(c.read, {renamed}).toString()));
        EXPECT_EQ(value(c.read, {renamed}).toString(), odd);
        // An overlong rename fails with one message and leaves the name set just before.
        EXPECT_FALSE(c.rename(full + "x", odd));
        EXPECT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(value(c.read, {renamed}).toString(), odd) << "a refused rename keeps the old name";
        EXPECT_EQ(value(c.read, {c.create(odd)}).toString(), odd);
    }
    // The three tasks are t, the full-width task created in the task case, and the task created
    // with the odd name.
    EXPECT_EQ(count("select count(*) from TASKS"), 3) << "no text became part of a statement";
}

// A small tree with an attachment and a booking on the group/part/task under test,
// and the same again in a second project that must not be touched.
class DeleteTest : public StructureTest
{
protected:
    // Ids of one chain, from a project down to an attachment on its task.
    struct Branch
    {
        int project, group, part, task, attachment;
    };
    Branch branch(const QString &name)
    {
        Branch b;
        b.project = project(name);
        b.group = group(b.project);
        b.part = part(b.group);
        b.task = task(b.part);
        // executeInsert returns the new ATM_ID, narrowed to int to match the other ids.
        b.attachment = int(sql().executeInsert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'a.txt', :B)",
                                               {b.task, QByteArray("abc")}, "ATM_ID"));
        return b;
    }
};

// Each case names the delete member, the Branch id to pass it, and the tables whose target row
// must vanish. Example: deleting a part removes the target's PARTS, TASKS and ATTACHMENTS rows but
// keeps its PROJECTS and GROUPS rows.
TEST_P(DeleteTest, EachDeleteRemovesItsBranchAndNothingElse)
{
    const struct
    {
        const char *what;
        bool (TdmMain::*remove)(int);
        int Branch::*id;
        QStringList gone; // tables whose row of the branch goes
    } cases[] = {
        {"project", &TdmMain::DeleteProject, &Branch::project, {"PROJECTS", "GROUPS", "PARTS", "TASKS", "ATTACHMENTS"}},
        {"group", &TdmMain::DeleteGroup, &Branch::group, {"GROUPS", "PARTS", "TASKS", "ATTACHMENTS"}},
        {"part", &TdmMain::DeletePart, &Branch::part, {"PARTS", "TASKS", "ATTACHMENTS"}},
        {"task", &TdmMain::DeleteTask, &Branch::task, {"TASKS", "ATTACHMENTS"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh branches in every pass, so a delete from an earlier case cannot empty a later
        // case's rows.
        const Branch target = branch("TARGET"), other = branch("OTHER");
        // A second task in the other branch's part carries a booking: HOURS stay as they are.
        const int booked = task(other.part);
        book(booked, me, QDate(2026, 5, 3), 2);
        // Gives the target project a manager, so the MANAGERS count below shows that manager rows
        // survive a project delete.
        sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {target.project, me});
        const int hours = count("select count(*) from HOURS"), managers = count("select count(*) from MANAGERS");

        // Calls the delete through the member-function pointer with the Branch id chosen by the
        // pointer-to-member.
        ASSERT_TRUE((dm.*c.remove)(target.*c.id)) << messages.last().toStdString();
        const struct
        {
            const char *table;
            const char *key;
            int Branch::*id;
        } rows[] = {{"PROJECTS", "PRJ_ID", &Branch::project}, {"GROUPS", "GRP_ID", &Branch::group},
                    {"PARTS", "PRT_ID", &Branch::part}, {"TASKS", "TSK_ID", &Branch::task},
                    {"ATTACHMENTS", "ATM_ID", &Branch::attachment}};
        for (const auto &r : rows) {
            const QString q = QString("select count(*) from %1 where %2 = :ID").arg(r.table, r.key);
            // Rows in the case's list must be gone for the target, while every row of the other
            // branch stays.
            EXPECT_EQ(count(q, {target.*r.id}), c.gone.contains(r.table) ? 0 : 1) << r.table;
            EXPECT_EQ(count(q, {other.*r.id}), 1) << r.table << " of another project";
        }
        EXPECT_EQ(count("select count(*) from HOURS"), hours);
        EXPECT_EQ(count("select count(*) from MANAGERS"), managers) << "managers are never deleted with a project";
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(DeleteTest, ADeleteThatFailsHalfwayLeavesTheDatabaseExactlyAsBefore)
{
    const struct
    {
        const char *what;
        bool (TdmMain::*remove)(int);
        int Branch::*id;
    } cases[] = {
        {"project", &TdmMain::DeleteProject, &Branch::project},
        {"group", &TdmMain::DeleteGroup, &Branch::group},
        {"part", &TdmMain::DeletePart, &Branch::part},
        {"task", &TdmMain::DeleteTask, &Branch::task},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // A new branch per case: the failing delete must leave it whole, so snapshot can compare
        // the complete database.
        const Branch b = branch("BOOKED");
        // A booking refers to the task: its delete fails after the attachments went.
        book(b.task, me, QDate(2026, 5, 3), 2);
        const QString before = snapshot();
        // Every level's delete reaches the booked task, fails there, and reports one error. An
        // unchanged snapshot shows the earlier attachment delete was undone too.
        EXPECT_FALSE((dm.*c.remove)(b.*c.id));
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, "error");
        EXPECT_EQ(messages.shown[0].title, "Velmora");
        EXPECT_EQ(snapshot(), before);
        // The booking still exists, so the reference check also reports the task as not deletable.
        EXPECT_EQ(dm.CanDeleteTask(b.task), false);
    }
    // The connection is usable afterwards: nothing was left half begun.
    const Branch free = branch("FREE");
    EXPECT_TRUE(dm.DeleteProject(free.project));
}

TEST_P(StructureTest, ReferenceChecksCountBookingsAndTypedTasks)
{
    const int bob = person("BOB");
    const int used = type("used"), unused = type("unused");
    // Only t carries the used type and BOB's booking. The idle chain and the unused type have no
    // references.
    const int prj = project(), g = group(prj), p = part(g), t = task(p, {used});
    const int idleProject = project(), idleGroup = group(idleProject), idlePart = part(idleGroup), idleTask = task(idlePart);
    book(t, bob, QDate(2026, 5, 3), 1);

    const struct
    {
        const char *what;
        bool (TdmMain::*check)(int);
        int referred, free;
    } cases[] = {
        {"project", &TdmMain::CanDeleteProject, prj, idleProject},
        {"group", &TdmMain::CanDeleteGroup, g, idleGroup},
        {"part", &TdmMain::CanDeletePart, p, idlePart},
        {"task", &TdmMain::CanDeleteTask, t, idleTask},
        {"person", &TdmMain::CanDeletePerson, bob, me},
        {"type", &TdmMain::CanDeleteType, used, unused},
    };
    // Each check returns false for the referred id and true for the free one, without showing a
    // message.
    for (const auto &c : cases) {
        EXPECT_FALSE((dm.*c.check)(c.referred)) << c.what;
        EXPECT_TRUE((dm.*c.check)(c.free)) << c.what;
    }
    EXPECT_TRUE(messages.shown.isEmpty());

    // A count that cannot run keeps the row: false, and the failure is shown.
    db().exec("drop table HOURS");
    // With HOURS gone the count query fails. The check answers false, so the row is kept, and
    // shows one error.
    EXPECT_FALSE(dm.CanDeleteTask(idleTask));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
}

TEST_P(StructureTest, LocatingATaskFindsItsProjectAndMakesItsTypeVisible)
{
    const int prj = project(), p = part(group(prj));
    const int t3 = type("three"), t4 = type("four"), t5 = type("five");
    const int of4 = task(p, {t4}), of3 = task(p, {t3}), untyped = task(p);
    EXPECT_EQ(dm.ProjectOfTask(of4), prj);
    // An id with no task gives 0 rather than a failure.
    EXPECT_EQ(dm.ProjectOfTask(of4 + 1000), 0);

    // With an empty filter, AddTaskTypeToFilter adds nothing and returns false.
    EXPECT_FALSE(dm.AddTaskTypeToFilter(of4));
    EXPECT_TRUE(dm.TypeFilter().isEmpty()) << "an empty filter lists every type already";

    const QStringList filter{QString::number(t3), QString::number(t5)};
    dm.TypeFilter() = filter;
    // False for a type already in the filter, for an untyped task and for an unknown task; the
    // filter stays unchanged.
    EXPECT_FALSE(dm.AddTaskTypeToFilter(of3));
    EXPECT_FALSE(dm.AddTaskTypeToFilter(untyped));
    EXPECT_FALSE(dm.AddTaskTypeToFilter(of4 + 1000));
    EXPECT_EQ(dm.TypeFilter(), filter);
    // Only a visible-making add returns true: t4 is appended once, and a second call finds it
    // present and returns false.
    EXPECT_TRUE(dm.AddTaskTypeToFilter(of4));
    EXPECT_EQ(dm.TypeFilter(), filter + QStringList{QString::number(t4)});
    EXPECT_FALSE(dm.AddTaskTypeToFilter(of4));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A rename is a compare-and-write. Same as read: one statement. New name equal to the name read:
// no statement. Stored differs: refused, with the stored name handed back. Stored already equals
// the new name: accepted silently.
TEST_P(StructureTest, ARenameIsWrittenOnlyOverTheNameReadAndOtherwiseNamesTheStoredOne)
{
    const int p = project("P"), g = group(p, "G"), pt = part(g, "T"), t = task(pt);
    using Rename = bool (TdmMain::*)(int, const QString &, const QString &, QString *);
    const struct
    {
        const char *what;
        Rename rename;
        int id;
        const char *table, *idCol, *nameCol;
    } items[] = {
        {"project", &TdmMain::RenameProject, p, "PROJECTS", "PRJ_ID", "PRJ_NAME"},
        {"group", &TdmMain::RenameGroup, g, "GROUPS", "GRP_ID", "GRP_NAME"},
        {"part", &TdmMain::RenamePart, pt, "PARTS", "PRT_ID", "PRT_NAME"},
        {"task", &TdmMain::RenameTask, t, "TASKS", "TSK_ID", "TSK_DESC"},
    };
    for (const auto &it : items) {
        SCOPED_TRACE(it.what);
        // The lambdas use only the fixed table and column names from items, and the values travel
        // as bound parameters.
        const auto stored = [&] {
            return value(QString("select %1 from %2 where %3 = :I").arg(it.nameCol, it.table, it.idCol), {it.id}).toString();
        };
        const auto setElsewhere = [&](const QString &name) {
            sql().execute(QString("update %1 set %2 = :N where %3 = :I").arg(it.table, it.nameCol, it.idCol), {name, it.id});
        };
        // storedNow defaults to null, so the first two calls ask for no stored name back.
        const auto rename = [&](const QString &name, const QString &read, QString *storedNow = nullptr) {
            return (dm.*it.rename)(it.id, name, read, storedNow);
        };
        setElsewhere("Read");
        messages.clear();

        // Still as read: one statement.
        quint64 before = dm.connection()->statementCount();
        EXPECT_TRUE(rename("Mine", "Read"));
        // statementCount on the data module's connection shows that exactly one statement ran.
        EXPECT_EQ(dm.connection()->statementCount() - before, 1u);
        EXPECT_EQ(stored(), "Mine");

        // The name read again: nothing to write.
        before = dm.connection()->statementCount();
        EXPECT_TRUE(rename("Mine", "Mine"));
        EXPECT_EQ(dm.connection()->statementCount(), before);

        // Another console renamed it: refused, the stored name said and handed back.
        setElsewhere("Theirs");
        QString storedNow;
        EXPECT_FALSE(rename("Newer", "Mine", &storedNow));
        EXPECT_EQ(stored(), "Theirs");
        EXPECT_EQ(storedNow, "Theirs");
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, "warning");
        EXPECT_EQ(messages.shown[0].text, QString("The %1 was changed by another user meanwhile; your change was not saved.\n\n"
                                                  "Stored now: \"Theirs\"\nYour name: \"Newer\"\n\n"
                                                  "Rename it again to replace the stored name with yours.")
                                              .arg(it.what));
        // Another console gave it the very name typed here: nothing of theirs is lost.
        messages.clear();
        EXPECT_TRUE(rename("Theirs", "Mine"));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    }

    // Another program's padding of a fixed text is no change of the name.
    if (engine() == Engine::SQLite)
        sql().execute("update GROUPS set GRP_NAME = 'Padded     ' where GRP_ID = :I", {g});
    else
        sql().execute("update GROUPS set GRP_NAME = 'Padded' where GRP_ID = :I", {g});
    EXPECT_TRUE(dm.RenameGroup(g, "Unpadded", "Padded"));
    // Trimmed because the column may pad the stored value.
    EXPECT_EQ(value("select GRP_NAME from GROUPS where GRP_ID = :I", {g}).toString().trimmed(), "Unpadded");

    // Deleted meanwhile: said as before, nothing handed back.
    messages.clear();
    sql().execute("delete from TASKS where TSK_ID = :I", {t});
    QString storedNow;
    // With the row gone, storedNow stays a null string and the message says the task was deleted,
    // not changed.
    EXPECT_FALSE(dm.RenameTask(t, "Gone", "task", &storedNow));
    EXPECT_TRUE(storedNow.isNull());
    EXPECT_EQ(messages.texts(), QStringList{"This task no longer exists: another user has deleted it."});
}

TEST_P(StructureTest, ANameWithANulCharacterIsRefusedWithAClearMessage)
{
    // KEEP is the only project. The checks at the end show that neither refused call wrote
    // anything.
    const int p = project("KEEP");
    // SQLite would store it cut at the NUL; PostgreSQL answers with a syntax error quoting the statement.
    const QString name = QString("AB") + QChar(0) + QString(20, 'x');
    EXPECT_FALSE(dm.RenameProject(p, name, "KEEP"));
    EXPECT_EQ(dm.CreateProject(name), 0);
    // One message from the rename and one from the create. Each mentions NUL and shows no
    // statement text.
    ASSERT_EQ(messages.shown.size(), 2);
    for (const auto &m : messages.shown) {
        EXPECT_TRUE(m.text.contains("NUL")) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains("PROJECTS")) << "no statement shown: " << m.text.toStdString();
    }
    EXPECT_EQ(value("select PRJ_NAME from PROJECTS where PRJ_ID = :ID", {p}).toString(), "KEEP");
    EXPECT_EQ(count("select count(*) from PROJECTS"), 1);
}

// Registers both fixtures as parameterised suites, so every TEST_P above runs once per parameter.
VELMORA_INSTANTIATE_ENGINES(StructureTest);
VELMORA_INSTANTIATE_ENGINES(DeleteTest);

} // namespace
