/*
 * Checks the rules applied when the single-task dataset dm.Task is posted: issue and completion
 * dates against bookings and against each other, who may change the percent complete, the default
 * percent and the status-bar totals. It also checks OpenTask and TaskState. TaskRulesTest makes
 * one part in SetUp for every test, and stored reads a TASKS column straight from the database. A
 * refused post throws Abort, shows one warning and drops back to Browse with the edits discarded.
 * A database failure throws DbError and leaves the dataset in Edit.
 */
#include "DataFixture.h"

namespace {

class TaskRulesTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // If the base setup skipped or failed, partId stays 0 and no rows are created on a
        // connection that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        partId = part(group(project()));
    }
    QVariant stored(int taskId, const char *column)
    {
        // The column name is spliced into the statement, so callers pass only fixed TASKS column
        // names.
        return value(QString("select %1 from TASKS where TSK_ID = :ID").arg(column), {taskId});
    }

    int partId = 0;
};

TEST_P(TaskRulesTest, DatesThatContradictTheBookingsOrEachOtherAreRefusedAndUndone)
{
    // Bookings bound the dates: the issue may not follow the earliest booking, and completion may
    // precede neither the latest booking nor the issue. Example: with bookings on may3 and may12,
    // issue may4 is refused and issue may3 saved.
    const QDate may3(2026, 5, 3), may4(2026, 5, 4), may5(2026, 5, 5), may10(2026, 5, 10), may12(2026, 5, 12);
    const struct
    {
        const char *name;
        QList<QDate> bookings;
        QDate issue, completion;
        const char *refusal; // nullptr: saved
    } cases[] = {
        {"issued after the first booking", {may3, may12}, may4, {}, "Issued date cannot be later than existing timesheet information!"},
        {"issued on the first booking", {may3, may12}, may3, {}, nullptr},
        {"approved before the last booking", {may3, may12}, may3, may10, "Completion date cannot be earlier than existing timesheet information!"},
        {"approved on the last booking", {may3, may12}, may3, may12, nullptr},
        {"approved before issue", {}, may5, may4, "Completion date cannot be earlier than date issued!"},
        {"approved on the issue day", {}, may5, may5, nullptr},
        {"no bookings, any dates in order", {}, may3, may12, nullptr},
        {"the first failing check decides", {may3, may12}, may4, may10, "Issued date cannot be later than existing timesheet information!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const int t = task(partId, {}, "before");
        for (const QDate &d : c.bookings)
            book(t, me, d, 1);
        ASSERT_EQ(dm.OpenTask(t), dm.Task);
        dm.Task->edit();
        dm.Task->fieldByName("TSK_DESC")->setValue("after");
        dm.Task->fieldByName("TSK_ISSUEDATE")->setValue(c.issue);
        // An invalid date in the case leaves the completion null.
        dm.Task->fieldByName("TSK_COMPLETEDATE")->setValue(c.completion.isValid() ? QVariant(c.completion) : QVariant());
        if (c.refusal) {
            EXPECT_THROW(dm.Task->post(), Abort);
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, "warning");
            EXPECT_EQ(messages.shown[0].title, "Velmora - Management Console 1.0");
            EXPECT_EQ(messages.shown[0].text, c.refusal);
            EXPECT_EQ(dm.Task->state(), Dataset::State::Browse) << "pending changes are discarded";
            EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "before");
            EXPECT_TRUE(dm.Task->fieldByName("TSK_COMPLETEDATE")->isNull());
            EXPECT_EQ(stored(t, "TSK_DESC").toString(), "before");
            EXPECT_TRUE(stored(t, "TSK_COMPLETEDATE").isNull());
        } else {
            EXPECT_NO_THROW(dm.Task->post());
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
            EXPECT_EQ(stored(t, "TSK_DESC").toString(), "after");
            EXPECT_EQ(dm.Task->fieldByName("TSK_ISSUEDATE")->asDate(), c.issue);
            EXPECT_EQ(QDateTime(stored(t, "TSK_ISSUEDATE").toDateTime()).date(), c.issue);
        }
    }
}

TEST_P(TaskRulesTest, DatesWithATimeAndNotesAsTextAreComparedByContentAndSavedAgain)
{
    // Another SQL client wrote the dates with a time of day and the notes as text.
    const QDate june1(2026, 6, 1), june3(2026, 6, 3);
    const int t = task(partId, {}, "before");
    // The issue is stored as text with 09:30, yet a booking on june1 is not "after" it: dates are
    // compared by day only.
    sql().execute("update TASKS set TSK_ISSUEDATE = '2026-06-01T09:30:00', TSK_COMPLETEDATE = '2026-06-03 00:00:00', "
                  "TSK_NOTES = 'plain notes' where TSK_ID = :T", {t});
    book(t, me, june1, 1);
    book(t, me, june3, 1);
    // Returns "" on success, "refused: " plus the warning on Abort, and the error text on DbError,
    // so any failure shows in the comparison.
    auto save = [&](const char *field, const QVariant &v) -> QString {
        messages.clear();
        dm.Task->edit();
        dm.Task->fieldByName(field)->setValue(v);
        try {
            dm.Task->post();
        } catch (const Abort &) {
            return "refused: " + messages.last();
        } catch (const DbError &e) {
            return e.text();
        }
        return "";
    };
    ASSERT_EQ(dm.OpenTask(t), dm.Task);
    // Posting only the description re-checks the unchanged text dates and writes them back.
    EXPECT_EQ(save("TSK_DESC", "after"), "") << "hours on the issue day are not before it";
    // Notes stored as text are read back as bytes.
    EXPECT_EQ(dm.Task->fieldByName("TSK_NOTES")->asBytes(), "plain notes");
    EXPECT_EQ(save("TSK_NOTES", QByteArray("{\\rtf1 new notes}")), "");
    EXPECT_EQ(stored(t, "TSK_NOTES").toByteArray(), "{\\rtf1 new notes}");
    // A completion one day after the latest booking passes the completion check.
    EXPECT_EQ(save("TSK_COMPLETEDATE", june3.addDays(1)), "");
    EXPECT_EQ(stored(t, "TSK_COMPLETEDATE").toDate(), june3.addDays(1));
    EXPECT_EQ(save("TSK_ISSUEDATE", june1), "");
    EXPECT_EQ(stored(t, "TSK_DESC").toString(), "after");
    // Issue one day after the june1 booking is refused.
    EXPECT_EQ(save("TSK_ISSUEDATE", june1.addDays(1)), "refused: Issued date cannot be later than existing timesheet information!");
}

TEST_P(TaskRulesTest, ASavedRecordGetsAPercentAndRefreshesTheStatusBar)
{
    const QDate today = QDate::currentDate();
    const int t = task(partId, {{}, me, today}, "mine");
    // The helper's percent is replaced by NULL, so the post below must write 0.
    sql().execute("update TASKS set TSK_COMPLETE = NULL where TSK_ID = :ID", {t});
    task(partId, {{}, me, {}, {}, {}, 100}, "done"); // not counted as open
    book(t, me, today, 2.5);

    ASSERT_TRUE(dm.OpenTask(t));
    dm.Task->edit();
    dm.Task->fieldByName("TSK_ESTIMATEHOURS")->setValue(6.5);
    dm.Task->post();
    EXPECT_EQ(stored(t, "TSK_COMPLETE").toInt(), 0);
    EXPECT_FALSE(stored(t, "TSK_COMPLETE").isNull()) << "a NULL percent is saved as 0";
    EXPECT_DOUBLE_EQ(stored(t, "TSK_ESTIMATEHOURS").toDouble(), 6.5);
    // One refresh after a successful post. The recorded pair is 1 open task and the 2.5 hours of
    // the one booking; the 100 percent task is not counted.
    ASSERT_EQ(totals.calls.size(), 1);
    EXPECT_EQ(totals.calls[0].first, 1);
    EXPECT_DOUBLE_EQ(totals.calls[0].second, 2.5);

    // A refused save refreshes nothing.
    dm.Task->edit();
    dm.Task->fieldByName("TSK_ISSUEDATE")->setValue(today.addDays(1));
    // The issue date falls after today's booking, so the post is refused and no second refresh is
    // recorded.
    EXPECT_THROW(dm.Task->post(), Abort);
    EXPECT_EQ(totals.calls.size(), 1);
}

TEST_P(TaskRulesTest, OnlyTheAssigneeOrAManagerOfTheProjectChangesThePercentComplete)
{
    const int bob = person("BOB");
    const int carl = person("CARL");
    const QString refusal = "Only the member a task is assigned to, or a manager of its project, may change its percent complete.";
    // Anna stands for the logged-in member me, who is inserted as manager in the Anna and
    // AnnaRemovedMeanwhile cases.
    enum Managers { Nobody, Anna, Bob, AnnaRemovedMeanwhile };
    const struct
    {
        const char *name;
        Managers managers;
        QVariant assignee;
        bool may;
    } cases[] = {
        {"her own task, BOB manages", Bob, me, true},
        {"BOB's task, BOB manages", Bob, bob, false},
        {"nobody's task, BOB manages", Bob, {}, false},
        {"BOB's task, she manages", Anna, bob, true},
        {"BOB's task in a project without managers", Nobody, bob, true},
        {"BOB's task, she was a manager when she opened it", AnnaRemovedMeanwhile, bob, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const int projectId = project();
        // Each task starts at 20 percent; a refused post must leave that value both stored and
        // shown.
        const int t = task(part(group(projectId)), {{}, c.assignee, {}, {}, {}, 20}, "task");
        if (c.managers != Nobody)
            sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)",
                          {projectId, c.managers == Bob ? bob : me});
        dm.OpenProjects();
        ASSERT_TRUE(dm.OpenGroups(projectId));
        ASSERT_TRUE(dm.OpenTask(t));
        // IsManager is true when the task is opened. The managers are then replaced by CARL, and
        // the post is still refused, so the check reads MANAGERS at post time.
        if (c.managers == AnnaRemovedMeanwhile) {
            ASSERT_TRUE(dm.IsManager());
            db().exec("delete from MANAGERS where PM_PROJECTID = :P", {projectId});
            db().exec("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {projectId, carl});
        }
        dm.Task->edit();
        dm.Task->fieldByName("TSK_COMPLETE")->setValue(70);
        // Worked case: with no managers anyone may change BOB's task; once BOB manages, only the
        // assignee or BOB may.
        if (c.may) {
            EXPECT_NO_THROW(dm.Task->post());
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
            EXPECT_EQ(stored(t, "TSK_COMPLETE").toInt(), 70);
        } else {
            EXPECT_THROW(dm.Task->post(), Abort);
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, "warning");
            EXPECT_EQ(messages.shown[0].title, "Velmora - Management Console 1.0");
            EXPECT_EQ(messages.shown[0].text, refusal);
            EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
            EXPECT_EQ(dm.Task->fieldByName("TSK_COMPLETE")->asInteger(), 20) << "the stored value shown again";
            EXPECT_EQ(stored(t, "TSK_COMPLETE").toInt(), 20);
        }
    }
}

TEST_P(TaskRulesTest, OpeningAMissingTaskGivesAnEmptyRecordAndNotConnectedGivesNone)
{
    // A missing id still returns the dataset, with no record in it.
    ASSERT_EQ(dm.OpenTask(4242), dm.Task);
    EXPECT_TRUE(dm.Task->isEmpty());
    const int t = task(partId, {}, "there");
    ASSERT_TRUE(dm.OpenTask(t));
    EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "there");
    EXPECT_TRUE(dm.Task->fieldByName("TSK_ID")->readOnly);
    dm.Disconnect();
    // After Disconnect the same task gives nullptr.
    EXPECT_EQ(dm.OpenTask(t), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(TaskRulesTest, AFailureReadingTheBookingsStopsTheSaveAndReachesTheCaller)
{
    const int t = task(partId, {}, "before");
    ASSERT_TRUE(dm.OpenTask(t));
    // The bookings for the date checks can no longer be read.
    db().exec("drop table HOURS");
    dm.Task->edit();
    dm.Task->fieldByName("TSK_DESC")->setValue("after");
    // The DbError reaches the caller, the dataset stays in Edit, and the new description is not
    // stored.
    EXPECT_THROW(dm.Task->post(), DbError);
    EXPECT_EQ(dm.Task->state(), Dataset::State::Edit);
    EXPECT_EQ(stored(t, "TSK_DESC").toString(), "before");
}

TEST_P(TaskRulesTest, TaskStateSaysApprovedAssignedAndOverdue)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *name;
        TaskRow row;
        bool approved, assigned, overdue;
    } cases[] = {
        {"due tomorrow, unassigned", {{}, {}, {}, {}, today.addDays(1)}, false, false, false},
        {"due today is late already", {{}, me, {}, {}, today}, false, true, true},
        {"no due date is always late", {{}, me, {}, {}, {}}, false, true, true},
        {"approved is never late", {{}, me, {}, today.addDays(-5), today.addDays(-9)}, true, true, false},
    };
    for (const auto &c : cases) {
        const TaskStateFlags s = dm.TaskState(task(partId, c.row));
        EXPECT_EQ(s.approved, c.approved) << c.name;
        EXPECT_EQ(s.assigned, c.assigned) << c.name;
        EXPECT_EQ(s.overdue, c.overdue) << c.name;
    }
    // An unknown task id gives all three flags false.
    const TaskStateFlags none = dm.TaskState(4242);
    EXPECT_FALSE(none.approved || none.assigned || none.overdue);
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(TaskRulesTest);

} // namespace
