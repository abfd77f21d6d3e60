/*
 * Tests the quick approve window TfrmApprove and, for rows changed underneath or failing writes,
 * the assignments window TfrmAssiments, each on every engine. ApproveTest's SetUp puts tasks at
 * 99, 100 and 101 percent, approved and unapproved, in Alpha, and one more in beta. The listing
 * tests can then show which tasks reported done qualify. Tests call selectProject before opening a
 * window, tick rows with Space, click Apply or Get tasks, and read back both the list and the
 * TASKS columns. Writes through db() stand for another console changing rows between reading and
 * applying; messages records every dialog shown and supplies its answers.
 */
#include "ReviewFixture.h"

#include "ui/review/ApprovingForm.h"
#include "ui/review/AssigmentsForm.h"

#include <QPushButton>

namespace {

class ApproveTest : public ReviewTest
{
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Due five days ahead, so these rows are not overdue.
        const QDate later = QDate::currentDate().addDays(5);
        first = task(alphaPart, {{}, bob, {}, {}, later, 100}, "first");
        second = task(alphaPart, {{}, carl, {}, {}, later, 100}, "second");
        third = task(alphaPart, {{}, {}, {}, {}, later, 100}, "third");
        // 99 and 101 percent are not exactly 100, so these tasks never appear in the list.
        task(alphaPart, {{}, bob, {}, {}, later, 99}, "ninety-nine");
        task(alphaPart, {{}, bob, {}, {}, later, 101}, "hundred and one");
        // Already approved yesterday, so it is left out although it is at 100 percent.
        task(alphaPart, {{}, bob, {}, QDate::currentDate().addDays(-1), later, 100}, "approved");
        elsewhere = task(betaPart, {{}, bob, {}, {}, later, 100}, "elsewhere");
    }

    // Hooks the callbacks before showing, so calls made while the window opens are counted too.
    std::unique_ptr<TfrmApprove> open()
    {
        auto w = std::make_unique<TfrmApprove>(&dm);
        watch(*w);
        w->show();
        return w;
    }
    // Sorted, so comparisons do not depend on the list's sort column.
    static QStringList tasks(const TfrmApprove &w)
    {
        QStringList t = column(w.lvTasks, ReviewList::ColTask);
        t.sort();
        return t;
    }

    int first = 0, second = 0, third = 0, elsewhere = 0;
};

TEST_P(ApproveTest, IsBuiltAsDesigned)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), "frmApprove");
    EXPECT_EQ(w->lvTasks->objectName(), "lvTasks");
    QStringList captions;
    for (int c = 0; c < w->lvTasks->columnCount(); ++c)
        captions << w->lvTasks->headerItem()->text(c);
    EXPECT_EQ(captions, QStringList({"Approve", "Due to", "Project", "Group", "Part", "Task"}));
    // Tab order: the list, Get tasks, Locate, Apply.
    QList<QWidget *> order{w->lvTasks};
    // Follows the focus chain from the list until four widgets are collected or the chain wraps
    // round, skipping widgets inside the list itself.
    for (QWidget *x = w->lvTasks->nextInFocusChain(); x != w->lvTasks && order.size() < 4; x = x->nextInFocusChain())
        if (x->focusPolicy() & Qt::TabFocus && x->isVisibleTo(w.get()) && !w->lvTasks->isAncestorOf(x))
            order << x;
    EXPECT_EQ(order, QList<QWidget *>({w->lvTasks, w->btnGetTasks, w->btnLocate, w->btnApply}));
}

TEST_P(ApproveTest, ListsTheSelectedProjectsTasksReportedDone)
{
    selectProject(alpha, {me});
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Velmora - Quick approve");
    // Third has no assignee and is still listed: any member's task qualifies.
    EXPECT_EQ(tasks(*w), QStringList({"first", "second", "third"})) << "exactly 100 and unapproved";
    EXPECT_EQ(ticks(w->lvTasks), QList<bool>({false, false, false}));

    // Another project selected meanwhile counts from the next Get tasks on.
    selectProject(beta);
    // The open list keeps its rows until Get tasks reads again.
    EXPECT_EQ(tasks(*w), QStringList({"first", "second", "third"}));
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    EXPECT_EQ(tasks(*w), QStringList({"elsewhere"}));

    // A project this member does not manage: nothing to approve there.
    selectProject(beta, {bob});
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    // When nothing qualifies, the list shows a single "Nothing" row.
    EXPECT_EQ(column(w->lvTasks, 0), QStringList({"Nothing"}));

    // No project selected: nothing.
    ASSERT_TRUE(dm.OpenProjects());
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    EXPECT_EQ(column(w->lvTasks, 0), QStringList({"Nothing"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(ApproveTest, SeveralTasksAreApprovedAtOnceWithTodaysDate)
{
    // Approving here is not checked against later timesheet entries.
    book(second, bob, QDate::currentDate().addDays(3), 2);
    selectProject(alpha, {me});
    auto w = open();
    toggle(w->lvTasks, "first");
    toggle(w->lvTasks, "second");
    EXPECT_TRUE(w->HasPendingChanges());
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_EQ(completeDateOf(first).toDate(), QDate::currentDate());
    EXPECT_EQ(completeDateOf(second).toDate(), QDate::currentDate());
    EXPECT_FALSE(completeDateOf(third).isValid());
    EXPECT_EQ(completeOf(first), 100) << "the percentage is not touched";
    // One Apply with changes refreshes the selection once.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(ticks(w->lvTasks), QList<bool>({true, true, false})) << "approved rows stay, ticked";

    // Unticking an approved row and applying again withdraws its approval.
    toggle(w->lvTasks, "second");
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_FALSE(completeDateOf(second).isValid());
    // Task first stayed ticked, so the second Apply writes today's date on it again.
    EXPECT_EQ(completeDateOf(first).toDate(), QDate::currentDate()) << "applying twice writes today again";

    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.isEmpty()) << "nothing pending";
    // Rows go only when the list is read again: first, now approved, is no longer listed.
    EXPECT_EQ(tasks(*w), QStringList({"second", "third"})) << "approved rows leave at the next reading";
}

TEST_P(ApproveTest, ClosingWithTicksAsksAndNoLeavesTasksUnapproved)
{
    selectProject(alpha, {me});
    // Answers No first, then Yes, each on a freshly opened window.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        auto w = open();
        toggle(w->lvTasks, "third");
        messages.clear();
        messages.answers = {yes};
        w->close();
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, "Apply approved status to tasks?");
        EXPECT_EQ(messages.shown[0].title, "Velmora - Quick approve");
        EXPECT_EQ(completeDateOf(third).isValid(), yes);
    }
}

// Due today counts as overdue, and so does no due date; due in five days is normal.
TEST_P(ApproveTest, RowsAreBoldRedWhenDueWhateverTheAssignee)
{
    const QDate today = QDate::currentDate();
    task(alphaPart, {{}, {}, {}, {}, today, 100}, "due today");
    task(alphaPart, {{}, bob, {}, {}, {}, 100}, "no due date");
    selectProject(alpha, {me});
    auto w = open();
    for (const char *t : {"due today", "no due date"})
        EXPECT_EQ(w->lookOf(ReviewList::taskIdOf(rowOf(w->lvTasks, t))), RowLook::Overdue) << t;
    for (const char *t : {"first", "third"})
        EXPECT_EQ(w->lookOf(ReviewList::taskIdOf(rowOf(w->lvTasks, t))), RowLook::Normal) << t;
}

// --- Sorting (the same list in both windows) ------------------------------------

TEST_P(ApproveTest, SortingByEachColumnIsAscendingAndSurvivesReloading)
{
    // Starts without the tasks from SetUp, so every row's position is known.
    sql().execute("delete from TASKS");
    const int otherPart = part(group(alpha, "analysis"), "reports");
    const QDate d = QDate(2030, 3, 15);
    task(alphaPart, {{}, bob, {}, {}, d, 100}, "b task");
    task(otherPart, {{}, bob, {}, {}, {}, 100}, "A task");
    task(alphaPart, {{}, bob, {}, {}, d.addDays(-40), 100}, "c task");
    task(otherPart, {{}, bob, {}, {}, d.addYears(1), 100}, "a task");
    selectProject(alpha, {me});
    auto w = open();
    QTreeWidget *list = w->lvTasks;
    // Column 0 is the sort column before any click.
    EXPECT_EQ(w->SortColumn(), 0);
    // One ticked row gives the tick column something to sort.
    toggle(list, "c task");

    const struct
    {
        int column;
        QStringList order;
    } cases[] = {
        // Unticked first; equal rows in the order they came.
        {ReviewList::ColTick, {}},
        // No due date first, then by date (not by the text).
        {ReviewList::ColDue, {"A task", "c task", "b task", "a task"}},
        {ReviewList::ColGroup, {"A task", "a task", "c task", "b task"}},
        {ReviewList::ColPart, {"A task", "a task", "c task", "b task"}},
        // "A task" and "a task" compare equal: their order from the last sort stays.
        {ReviewList::ColTask, {"A task", "a task", "b task", "c task"}},
    };
    // Clicking the same header twice keeps ascending order instead of reversing it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        for (int click = 0; click < 2; ++click) {
            clickHeader(list, c.column);
            EXPECT_EQ(w->SortColumn(), c.column);
            if (c.column == ReviewList::ColTick)
                EXPECT_EQ(ticks(list), QList<bool>({false, false, false, true})) << "the same way twice";
            else
                EXPECT_EQ(column(list, ReviewList::ColTask), c.order) << "the same way twice";
        }
    }
    // "Project" ties everything here; case of a to z does not count.
    sql().execute("update PROJECTS set PRJ_NAME = 'ALPHA' where PRJ_ID = :P", {alpha});
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton); // applies the tick first (answered Yes)
    clickHeader(list, ReviewList::ColDue);
    // Task c, approved by the earlier Get tasks, has left; the rest come back by due date: none,
    // d, then d plus a year.
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    EXPECT_EQ(column(list, ReviewList::ColTask), QStringList({"A task", "b task", "a task"}))
        << "a reloaded list comes in the order of the last clicked column";
}

// These checks fix how compareFolded orders the review lists' texts.
TEST(ReviewSort, TextsCompareOrdinallyWithOnlyAToZFolded)
{
    EXPECT_EQ(compareFolded("alpha", "ALPHA"), 0);
    EXPECT_LT(compareFolded("Alpha", "beta"), 0);
    // If letters were folded to lower case, 'z' (0x7A) would sort after '_' (0x5F); expecting less
    // than zero means they compare as upper case, and 'Z' (0x5A) is below '_'.
    EXPECT_LT(compareFolded("Zeta", "_x"), 0) << "'_' stands after the upper-case letters";
    // Letters outside a to z are not folded, so the accented pair differs.
    EXPECT_NE(compareFolded(QString::fromUtf8("é"), QString::fromUtf8("É")), 0);
    EXPECT_LT(compareFolded("ab", "abc"), 0);
}

// --- Other consoles and failures -------------------------------------------------

TEST_P(ApproveTest, TasksChangedByAnotherConsoleAreSkippedAndReported)
{
    selectProject(alpha, {me});
    auto w = open();
    for (const char *t : {"first", "second", "third"})
        toggle(w->lvTasks, t);
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // One task approved and another dropped below 100 by another connection after the list was
    // read.
    db().exec("update TASKS set TSK_COMPLETEDATE = :D where TSK_ID = :T", {yesterday, first});
    db().exec("update TASKS set TSK_COMPLETE = 50 where TSK_ID = :T", {second});
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_EQ(completeDateOf(first).toDate(), yesterday) << "the other approval stands";
    EXPECT_FALSE(completeDateOf(second).isValid()) << "no longer reported done";
    EXPECT_EQ(completeDateOf(third).toDate(), QDate::currentDate());
    // Both changed tasks are skipped; only third gets today's date.
    EXPECT_EQ(w->lastSkipped(), 2);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_TRUE(messages.shown[0].text.startsWith("2 of the ticked tasks")) << messages.last().toStdString();
    EXPECT_TRUE(w->HasPendingChanges()) << "the skipped ticks still wait";
}

// Uses ReviewTest's setup without the approve tasks.
class AssignmentsStaleTest : public ReviewTest
{
};

TEST_P(AssignmentsStaleTest, TasksApprovedReassignedOrDeletedMeanwhileAreNeverOverwritten)
{
    const QDate later = QDate::currentDate().addDays(5);
    const int approved = task(alphaPart, {{}, me, {}, {}, later, 40}, "approved meanwhile");
    const int reassigned = task(alphaPart, {{}, me, {}, {}, later, 40}, "reassigned meanwhile");
    const int deleted = task(alphaPart, {{}, me, {}, {}, later, 40}, "deleted meanwhile");
    const int changed = task(alphaPart, {{}, me, {}, {}, later, 40}, "changed meanwhile");
    const int untouched = task(alphaPart, {{}, me, {}, {}, later, 40}, "untouched");
    selectProject(alpha, {bob});
    auto w = std::make_unique<TfrmAssiments>(&dm);
    w->show();
    for (const char *t : {"approved meanwhile", "reassigned meanwhile", "deleted meanwhile", "changed meanwhile",
                          "untouched"})
        toggle(w->lvAssigments, t);
    const QDate yesterday = QDate::currentDate().addDays(-1);
    db().exec("update TASKS set TSK_COMPLETEDATE = :D where TSK_ID = :T", {yesterday, approved});
    db().exec("update TASKS set TSK_CURASSIGNID = :P where TSK_ID = :T", {bob, reassigned});
    db().exec("delete from TASKS where TSK_ID = :T", {deleted});
    // Even a changed percentage alone counts as a change made meanwhile.
    db().exec("update TASKS set TSK_COMPLETE = 70 where TSK_ID = :T", {changed});
    QTest::mouseClick(w->btnApply, Qt::LeftButton);

    EXPECT_EQ(completeOf(approved), 40);
    EXPECT_EQ(completeDateOf(approved).toDate(), yesterday);
    EXPECT_EQ(completeOf(reassigned), 40);
    EXPECT_EQ(count("select count(*) from TASKS where TSK_ID = :T", {deleted}), 0) << "not resurrected";
    EXPECT_EQ(completeOf(changed), 70);
    // Only the row nobody touched is written, at 100 percent.
    EXPECT_EQ(completeOf(untouched), 100);
    EXPECT_EQ(w->lastSkipped(), 4);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, "Velmora - Assigments");
    EXPECT_TRUE(messages.shown[0].text.startsWith("4 of the ticked tasks")) << messages.last().toStdString();
}

TEST_P(AssignmentsStaleTest, ApplyThatFailsHalfwaySaysHowFarItGot)
{
    const QDate later = QDate::currentDate().addDays(5);
    // Due dates differ, but the Task column sort below orders the rows a, b, c, so b is applied
    // second.
    const int a = task(alphaPart, {{}, me, {}, {}, later.addDays(2), 10}, "a");
    const int b = task(alphaPart, {{}, me, {}, {}, later.addDays(1), 10}, "b");
    const int c = task(alphaPart, {{}, me, {}, {}, later, 10}, "c");
    // The engine refuses any change of task b.
    if (engine() == Engine::SQLite) {
        db().exec(QStringLiteral("create trigger refuse_b before update on TASKS when old.TSK_ID = %1 "
                                 "begin select raise(abort, 'task b is locked'); end")
                      .arg(b));
    } else {
        db().exec(QStringLiteral("create function refuse_b() returns trigger as $$ begin "
                                 "raise exception 'task b is locked'; end $$ language plpgsql"));
        db().exec(QStringLiteral("create trigger refuse_b before update on TASKS for each row "
                                 "when (old.TSK_ID = %1) execute function refuse_b()")
                      .arg(b));
    }
    selectProject(alpha, {bob});
    auto w = std::make_unique<TfrmAssiments>(&dm);
    w->show();
    clickHeader(w->lvAssigments, ReviewList::ColTask);
    for (const char *t : {"a", "b", "c"})
        toggle(w->lvAssigments, t);
    // The tasks are written one at a time in list order: a is saved, b fails, and c is never
    // attempted.
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_EQ(completeOf(a), 100) << "saved before the failure";
    EXPECT_EQ(completeOf(b), 10);
    EXPECT_EQ(completeOf(c), 10) << "not written after it";
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_TRUE(messages.shown[0].text.contains("task b is locked")) << messages.last().toStdString();
    // The message names both the database error and the position, 2 of 3, where applying stopped.
    EXPECT_TRUE(messages.shown[0].text.contains("stopped at task 2 of 3")) << messages.last().toStdString();
    EXPECT_TRUE(w->HasPendingChanges()) << "b and c still wait";
}

// Both fixtures run once per database engine.
VELMORA_INSTANTIATE_ENGINES(ApproveTest);
VELMORA_INSTANTIATE_ENGINES(AssignmentsStaleTest);

} // namespace
