/*
 * Checks the project structure report TrepProjectTree on each engine the fixture is instantiated
 * for, against a small project built with the ReportTest helpers. build() creates groups and parts
 * in an order opposite to their names and books hours and estimates on tasks. The outline tests
 * can then show that rows follow creation order and that figures add up from tasks through parts
 * and groups to the project. Each test calls PrepareData(project, includeCompleted), renders the
 * report, splits its pages into lines and looks for the expected texts in sequence.
 */
#include "ReportFixture.h"

#include "reports/ProjectTreeRep.h"

#include <QRegularExpression>

namespace {

// Every date in these tests is an offset from this day, which the report prints as 10/5/26.
const QDate kDay(2026, 10, 5);

class ProjectTreeReportTest : public ReportTest
{
protected:
    // A project whose names sort against their order of creation:
    //   Zulu group: Beta part (open task, approved task), Alpha part (approved only), Empty part
    //   Alpha group: no parts
    void build()
    {
        // The trailing spaces are deliberate: the title checked in the first test reads "Apollo"
        // without them.
        prj = project("Apollo   ");
        const int zulu = group(prj, "Zulu");
        group(prj, "Alpha");
        const int beta = part(zulu, "Beta");
        const int alpha = part(zulu, "Alpha");
        part(zulu, "Empty");
        TaskRow open;
        open.issued = kDay;
        TaskRow approved = open;
        // Three days before kDay (10/2/26), so this task sets the project's earliest issue date
        // even when it is not listed; completion on 10/12/26 is the approval date shown once
        // completed tasks are included.
        approved.issued = kDay.addDays(-3);
        approved.completed = kDay.addDays(7);
        const int o = task(beta, open, "Open work");
        const int a = task(beta, approved, "Approved work");
        const int onlyDone = task(alpha, approved, "Done alone");
        const int idle = task(beta, open, "Not started");
        // Actual hours: the open task gets 2.5 + 1.0 = 3.5 on 10/6 and 10/9, the approved one 3.0
        // on 10/3 and onlyDone 1.5 on 10/7, so the project totals 8 hours worked from 10/3 to
        // 10/9.
        book(o, me, kDay.addDays(1), 2.5);
        book(o, me, kDay.addDays(4), 1.0);
        book(a, me, kDay.addDays(-2), 3.0);
        book(onlyDone, me, kDay.addDays(2), 1.5);
        // Estimates total 28; Beta's 10 + 4 + 10 = 24 counts its approved task, as its actual 3.5
        // + 3.0 = 6.5 does, even though that task's own row is hidden.
        const std::pair<int, double> estimates[] = {{o, 10.0}, {a, 4.0}, {onlyDone, 4.0}, {idle, 10.0}};
        // The estimates are written directly into TASKS after creation, because the task rows are
        // created without them.
        for (const auto &[id, hours] : estimates)
            sql().execute("update TASKS set TSK_ESTIMATEHOURS = :H where TSK_ID = :T", {hours, id});
    }

    // Set by build() or by a test that makes its own project; the id passed to PrepareData.
    int prj = 0;
};

TEST_P(ProjectTreeReportTest, OutlineFollowsCreationOrderWithFiguresAndLeavesApprovedTasksOut)
{
    build();
    TrepProjectTree rep(dm.connection());
    // false leaves approved tasks out of the listing, though their figures still count in the
    // totals above.
    ASSERT_TRUE(rep.PrepareData(prj, false));
    EXPECT_EQ(rep.title(), "Project \"Apollo\" structure");
    // Rows read issued, started, last worked, estimated, actual and open count; a part with no
    // tasks prints only its count of 0.
    const QStringList text = lines(render(rep));
    // Project: issued on the earliest task, worked from the first to the last
    // entry, 10+4+4+10 estimated, 8 actual, 2 open.
    EXPECT_TRUE(inOrder(text, {
        "Project \"Apollo\" structure", "Project \"Apollo\" structure",
        "10/2/26 10/3/26 10/9/26 28 8 2",
        "Date issued", "Date approved",
        "Zulu", "10/2/26 10/3/26 10/9/26 28 8 2",
        "Beta", "10/2/26 10/3/26 10/9/26 24 6.5 2",
        "Open work", "10/5/26 10/6/26 10/9/26 10 3.5",
        "Not started", "10/5/26 10",
        "Alpha", "10/2/26 10/7/26 10/7/26 4 1.5 0",
        "Empty", "0",
        "Alpha",
    })) << text.join('\n').toStdString();
    // Column captions are matched exactly as the report prints them.
    for (const char *caption : {"Date started", "Last worked", "Hours esimated", "Hours actual", "Tasks opened /"})
        EXPECT_NE(find(text, caption), -1) << caption;
    EXPECT_EQ(find(text, "Approved work"), -1);
    EXPECT_EQ(find(text, "Done alone"), -1);
}

// Second argument true: approved tasks get their own rows, with the approval date in the last
// column where open rows have nothing.
TEST_P(ProjectTreeReportTest, IncludingCompletedTasksListsThemWithTheirApprovalDate)
{
    build();
    TrepProjectTree rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(prj, true));
    EXPECT_EQ(rep.title(), "Project \"Apollo\" structure - Including completed tasks");
    const QStringList text = lines(render(rep));
    // Approved work reads issued 10/2, started and last worked 10/3, 4 estimated, 3 actual,
    // approved 10/12.
    EXPECT_TRUE(inOrder(text, {"Beta", "Open work", "Approved work", "10/2/26 10/3/26 10/3/26 4 3 10/12/26", "Not started",
                               "Alpha", "Done alone", "10/2/26 10/7/26 10/7/26 4 1.5 10/12/26"}))
        << text.join('\n').toStdString();
}

// Figures print whole and apart from the next column, however long.
TEST_P(ProjectTreeReportTest, LongFiguresPrintWholeInTheirColumns)
{
    // Each case pairs an estimate and a booking with the two figures the rows must print for them.
    const struct
    {
        double estimate, booked;
        const char *figures; // estimated and actual hours
    } cases[] = {
        {12345.75, 1.125, "12345.75 1.125"},
        // Wider than its column at 10 pt.
        {1234567.12345678, 12.75, "1234567.12345678 12.75"},
    };
    for (const auto &c : cases) {
        // Each case needs its own project, so the name includes the booked hours to keep it
        // distinct.
        prj = project(QString("Figures %1").arg(c.booked));
        // One group, one part and one task, so every level carries the same figures.
        const int t = task(part(group(prj, "G"), "P"), {}, "T");
        sql().execute("update TASKS set TSK_ESTIMATEHOURS = :H where TSK_ID = :T", {c.estimate, t});
        book(t, me, kDay, c.booked);
        TrepProjectTree rep(dm.connection());
        ASSERT_TRUE(rep.PrepareData(prj, false));
        const QStringList text = lines(render(rep));
        // Project, group and part with their open count; the task without.
        const QString figures = "10/5/26 10/5/26 " + QString::fromLatin1(c.figures);
        // Only lines that begin with the booking date are compared: the project, group and part
        // rows end with an open count of 1, the task row has none.
        EXPECT_EQ(text.filter(QRegularExpression("^10/5/26 ")).join('|').toStdString(),
                  QStringList({figures + " 1", figures + " 1", figures + " 1", figures}).join('|').toStdString());
    }
}

// A project without groups, id 0 and an id that does not exist all make PrepareData return false.
TEST_P(ProjectTreeReportTest, ProjectWithoutGroupsOrNoProjectHasNothingToPrint)
{
    const int bare = project("Bare");
    for (int id : {bare, 0, 9999}) {
        TrepProjectTree rep(dm.connection());
        EXPECT_FALSE(rep.PrepareData(id, false)) << id;
    }
}

TEST_P(ProjectTreeReportTest, ColumnHeaderRepeatsOnEveryPage)
{
    prj = project("Big");
    // 12 groups of 4 parts with one task each give 48 parts and tasks, which the test expects to
    // span at least three pages.
    for (int g = 0; g < 12; ++g) {
        const int grp = group(prj, QString("Group %1").arg(g));
        for (int p = 0; p < 4; ++p)
            task(part(grp, QString("Module %1.%2").arg(g).arg(p)), {}, QString("Task %1.%2").arg(g).arg(p));
    }
    TrepProjectTree rep(dm.connection());
    ASSERT_TRUE(rep.PrepareData(prj, false));
    const QStringList pages = render(rep);
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList page = lines({pages[p]});
        // Each page opens with the title and repeats the column header row.
        EXPECT_TRUE(page[0].startsWith("Project \"Big\" structure")) << p;
        EXPECT_NE(find(page, "Date issued Date started"), -1) << p;
    }
    // All content reaches the output in creation order from the first page to the last.
    EXPECT_TRUE(inOrder(lines(pages), {"Group 0", "Module 0.0", "Task 0.0", "Group 11", "Module 11.3", "Task 11.3"}));
}

// Runs every test above once per database engine.
VELMORA_INSTANTIATE_ENGINES(ProjectTreeReportTest);

} // namespace
