/*
 * Drives the timesheet grid of the main window's right pane through the same calls the project
 * tree makes when a task node is selected, and checks what reaches the HOURS table. Each test
 * chooses whether the signed-in member manages the project, creates tasks and bookings through
 * fixture helpers, selects a task with select(), then types keys, clicks navigator buttons or
 * calls the grid's model directly. Results are read back from the grid's model, from the dataset's
 * state and from counts queried in the database, while the recorded messages and totals calls show
 * what the user was told. The tests are parameterized, and the dropped-connection case runs only
 * on PostgreSQL.
 */
#include "TaskFixture.h"

#include "ui/main/MainForm.h"
#include "ui/main/MainPanes.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/TimesheetPane.h"
#include "ui/task/TaskFrame.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

namespace {

// The right side of the main window, driven through the seam the tree uses.
class TimesheetPaneTest : public PaneTest
{
protected:
    // Builds the pane only when the base fixture neither skipped nor failed fatally, since every
    // later step needs its data module.
    void SetUp() override
    {
        PaneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same pane is kept twice: as RightPane for its widgets, and through the NodePanes
        // seam that select() calls, as the tree does. The window is made active so focus and typed
        // keys behave as in a running window.
        right = place(new RightPane(nullptr));
        right->setDataModule(&dm);
        panes = right;
        grid = right->grdTimesheet;
        nav = right->navTimesheet;
        QApplication::setActiveWindow(&window);
    }
    // What the tree does when a task node becomes selected; false when the
    // pending row was refused and the selection stopped.
    bool select(int taskId)
    {
        // A pending row has to post first; when it is refused nothing is rebound, so the old task
        // and its unsaved row stay in the grid.
        if (!panes->PostTimesheet())
            return false;
        // The timesheet is bound before the task details are opened and shown. A task's timesheet
        // goes with its task id, while a part's goes with 0, which the first test expects to give
        // a read-only grid.
        panes->bindTimesheet(dm.OpenTaskTimesheet(taskId), taskId);
        panes->FitNotesColumn();
        dm.OpenTask(taskId);
        panes->ShowTask(dm.Task);
        return true;
    }
    int rows() const { return grid->model()->rowCount(); }
    Dataset::State state() const { return dm.TaskTimesheet->state(); }
    // Insert, hours, past the person, a note, Enter for the cell and Enter for the row.
    void bookWithKeys(const QString &hours, const QString &note)
    {
        grid->setFocus();
        typeKey(Qt::Key_Insert);
        // The first Tab moves from Day to Hours; the two after the hours step over Person into
        // Notes.
        typeKey(Qt::Key_Tab);
        typeKeys(hours);
        typeKey(Qt::Key_Tab);
        typeKey(Qt::Key_Tab);
        typeKeys(note);
        // The first Return commits the open cell editor, the second posts the row.
        typeKey(Qt::Key_Return);
        typeKey(Qt::Key_Return);
    }
    // Counts what the database holds for the task, whatever the grid happens to show.
    int stored(int taskId) { return count("select count(*) from HOURS where HOR_TASKID = :T", {taskId}); }

    RightPane *right = nullptr;
    NodePanes *panes = nullptr;
    DbGrid *grid = nullptr;
    DbNavigator *nav = nullptr;
    // Read once per test, so every booking and the expected Day use the same date.
    const QDate today = QDate::currentDate();
};

TEST_P(TimesheetPaneTest, TheGridShowsFourTitledColumnsOfTheNodesEntries)
{
    selectProject(true);
    const int t = task(partId, {{}, me});
    // One entry today and one yesterday, by different members.
    book(t, me, today, 2, "today's");
    book(t, bob, today.addDays(-1), 3, "yesterday's");
    ASSERT_TRUE(select(t));
    ASSERT_EQ(grid->model()->columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Day", "Hours", "Person", "Notes"}));
    // Only today's entry falls in the range, so one row shows.
    ASSERT_EQ(rows(), 1) << "the date range starts as today alone";
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "ANNA");
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "today's");
    EXPECT_TRUE(nav->isEnabled());
    EXPECT_FALSE(grid->isReadOnly());

    // A part's entries are read-only and the navigator is off.
    dm.SetDateRange(today.addDays(-7), today);
    // Widening the range to seven days brings in yesterday's entry as well, so the part's list has
    // 2 rows.
    panes->bindTimesheet(dm.OpenPartTimesheet(partId), 0);
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(grid->isReadOnly());
    EXPECT_FALSE(nav->isEnabled());
    grid->setFocus();
    // Insert on the read-only grid must add no row, so the count stays at 2.
    typeKey(Qt::Key_Insert);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 3)) & Qt::ItemIsEditable);
}

TEST_P(TimesheetPaneTest, AMemberBooksHoursWithTheKeyboardAlone)
{
    // A plain member, not a manager, on a task assigned to her.
    selectProject(false);
    const int t = task(partId, {{}, me});
    ASSERT_TRUE(select(t));
    bookWithKeys("7.5", "wrote the tests");
    // On failure the message texts are printed to show why the post was refused.
    EXPECT_EQ(state(), Dataset::State::Browse) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T and HOR_PERSONID = :P and HOR_TIME = 7.5 "
                    "and HOR_NOTE = 'wrote the tests' and HOR_DATE = :D",
                    {t, me, today}),
              1);
    // A successful post reports the day's total; with nothing else booked today the last reported
    // value is 7.5.
    ASSERT_FALSE(totals.calls.isEmpty());
    EXPECT_DOUBLE_EQ(totals.calls.back().second, 7.5);
    EXPECT_TRUE(messages.shown.isEmpty());

    // Ctrl+Tab leaves the grid for the task details.
    typeKey(Qt::Key_Tab, Qt::ControlModifier);
    // Focus must land inside the task details, not merely leave the grid.
    EXPECT_TRUE(right->TaskControl->isAncestorOf(QApplication::focusWidget()));
}

TEST_P(TimesheetPaneTest, TheDailyLimitRefusesARowAndKeepsItForCorrection)
{
    selectProject(false);
    const int other = task(partId, {{}, me}), t = task(partId, {{}, me});
    // 20 hours already booked today on another task, so 4.5 more would make 24.5, over the daily
    // 24.
    book(other, me, today, 20);
    ASSERT_TRUE(select(t));
    bookWithKeys("4.5", "too much");
    EXPECT_EQ(messages.texts(), QStringList{"Trying to alocate more than 24 hours for ANNA"});
    // The refused row stays open in Insert as the grid's only row, and nothing is stored.
    EXPECT_EQ(state(), Dataset::State::Insert);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(stored(t), 0);

    // Corrected to exactly 24 hours in the day.
    messages.clear();
    // Back on the Hours cell of the kept row, 4 replaces 4.5: 20 + 4 = 24 exactly, which the limit
    // accepts.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    typeKeys("4");
    typeKey(Qt::Key_Return);
    nav->button(DbNavigator::Post)->click();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(state(), Dataset::State::Browse);
    EXPECT_EQ(stored(t), 1);
}

TEST_P(TimesheetPaneTest, AMemberCannotBookOnAnotherMembersTaskAndPicksNoPerson)
{
    selectProject(false);
    const int bobs = task(partId, {{}, bob}), unassigned = task(partId);
    // Neither the Insert key nor the navigator's button may start a row on a task assigned to
    // somebody else or to nobody, and neither shows a message.
    for (int t : {bobs, unassigned}) {
        ASSERT_TRUE(select(t));
        grid->setFocus();
        typeKey(Qt::Key_Insert);
        nav->button(DbNavigator::Insert)->click();
        EXPECT_EQ(state(), Dataset::State::Browse);
        EXPECT_EQ(rows(), 0);
    }
    EXPECT_TRUE(messages.shown.isEmpty());

    // Nor change somebody else's entry on a task of their own.
    const int mine = task(partId, {{}, me});
    // Bob's entry on a task assigned to her.
    book(mine, bob, today, 2, "Bob's");
    ASSERT_TRUE(select(mine));
    // setData refuses the change outright, so the row stays in Browse with the stored 2.
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 1), "9"));
    EXPECT_EQ(state(), Dataset::State::Browse);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2");
    EXPECT_TRUE(messages.shown.isEmpty());
    // She can still start a row of her own, but its Person cell is not editable.
    nav->button(DbNavigator::Insert)->click();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    EXPECT_FALSE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable) << "Person is the manager's to choose";
}

TEST_P(TimesheetPaneTest, AManagerBooksForAnyMember)
{
    selectProject(true);
    const int t = task(partId, {{}, bob});
    ASSERT_TRUE(select(t));
    nav->button(DbNavigator::Insert)->click();
    // A new row starts with the task's assignee as its Person.
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "BOB") << "the assignee comes first";
    grid->setCurrentIndex(grid->model()->index(0, 2));
    ASSERT_TRUE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
    // A manager may set Person to another member by name.
    ASSERT_TRUE(grid->model()->setData(grid->currentIndex(), "CARL"));
    grid->model()->setData(grid->model()->index(0, 1), "1");
    grid->model()->setData(grid->model()->index(0, 3), "for Carl");
    nav->button(DbNavigator::Post)->click();
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T and HOR_PERSONID = :P", {t, carl}), 1);
}

TEST_P(TimesheetPaneTest, SwitchingNodesSavesAPendingRowOrStopsOnARefusal)
{
    selectProject(true);
    const int first = task(partId, {{}, me}), second = task(partId, {{}, me});
    book(second, me, today, 1, "second's");
    ASSERT_TRUE(select(first));
    nav->button(DbNavigator::Insert)->click();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    typeKeys("2");
    typeKey(Qt::Key_Tab);
    typeKey(Qt::Key_Tab);
    typeKeys("unsaved"); // the cell editor is still open

    // Selecting another node posts the first task's row even with its Notes editor still open, so
    // the typed note is stored with it.
    ASSERT_TRUE(select(second));
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T and HOR_NOTE = 'unsaved'", {first}), 1);
    // The grid now holds only the second task's entry.
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "second's");

    // A row without a note is refused, saying so once: the selection stops and the row stays.
    nav->button(DbNavigator::Insert)->click();
    // Hours without Notes.
    grid->model()->setData(grid->model()->index(0, 1), "3");
    // The post is refused, so select() returns false and nothing is rebound.
    EXPECT_FALSE(select(first));
    EXPECT_EQ(messages.texts(), QStringList{"Please fill in the entry's Notes."});
    EXPECT_EQ(messages.shown.value(0).kind, "warning");
    EXPECT_EQ(messages.shown.value(0).title, "Velmora - Management Console 1.0");
    EXPECT_EQ(state(), Dataset::State::Insert);
    EXPECT_EQ(rows(), 2);
    // Focus returns to the grid, and the pane reports that an edit is still under way.
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(panes->timesheetEditing());
}

TEST_P(TimesheetPaneTest, AnUnfinishedRowSaysWhatItLacksOnceAtEachTryAndStays)
{
    selectProject(false);
    const int t = task(partId, {{}, me});
    book(t, me, today, 1, "stored");
    ASSERT_TRUE(select(t));
    grid->setFocus();
    typeKey(Qt::Key_Insert);
    typeKey(Qt::Key_Tab);
    typeKeys("2");
    typeKey(Qt::Key_Return); // the cell, not yet the row
    ASSERT_EQ(state(), Dataset::State::Insert);
    const QStringList lacking{"Please fill in the entry's Notes."};
    // Each way of posting or leaving the row must give exactly one warning and keep the row in
    // Insert on row 0 with its typed hours. Row 1, clicked by the last try, is the entry booked
    // beforehand.
    const struct
    {
        const char *how;
        std::function<void()> attempt;
    } tries[] = {
        {"the navigator's post button", [&] { nav->button(DbNavigator::Post)->click(); }},
        {"Enter", [&] { typeKey(Qt::Key_Return); }},
        {"leaving the row", [&] { typeKey(Qt::Key_Down); }},
        {"clicking another row", [&] { grid->setCurrentIndex(grid->model()->index(1, 3)); }},
    };
    for (const auto &a : tries) {
        SCOPED_TRACE(a.how);
        messages.clear();
        grid->setFocus();
        a.attempt();
        // Pending events run so that warnings raised by focus or selection changes are counted
        // too.
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.texts(), lacking);
        EXPECT_EQ(messages.shown.value(0).kind, "warning");
        EXPECT_EQ(state(), Dataset::State::Insert);
        EXPECT_EQ(grid->currentIndex().row(), 0) << "the grid stays on the row";
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "2") << "what was typed is kept";
    }
    // None of the tries stored anything; only the entry booked beforehand is there.
    EXPECT_EQ(stored(t), 1);

    // Completed, it is saved.
    messages.clear();
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 3), "now with a note"));
    nav->button(DbNavigator::Post)->click();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(stored(t), 2);
}

TEST_P(TimesheetPaneTest, DeletingAsksFirst)
{
    selectProject(true);
    const int t = task(partId, {{}, me});
    book(t, me, today, 1);
    ASSERT_TRUE(select(t));
    // The first question is answered no and the second yes: the navigator's delete is declined,
    // then Ctrl+Delete goes through.
    messages.answers = {false, true};
    nav->button(DbNavigator::Delete)->click();
    EXPECT_EQ(messages.last(), "Delete record?");
    EXPECT_EQ(stored(t), 1);
    grid->setFocus();
    typeKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(stored(t), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_P(TimesheetPaneTest, AMemberCannotDeleteAnotherMembersEntryAndIsToldBeforeAnyQuestion)
{
    // Bob's entry on a task of ANNA's, newest first, her own below it.
    const int t = task(partId, {{}, me});
    book(t, bob, today, 2, "Bob's");
    book(t, me, today.addDays(-1), 1, "mine");
    // The range is widened to yesterday so both entries show, with Bob's of today as row 0.
    dm.SetDateRange(today.addDays(-1), today);
    const struct
    {
        const char *what;
        std::function<void()> remove;
    } ways[] = {
        {"the navigator", [&] { nav->button(DbNavigator::Delete)->click(); }},
        {"Ctrl+Delete", [&] {
             grid->setFocus();
             typeKey(Qt::Key_Delete, Qt::ControlModifier);
         }},
    };
    selectProject(false);
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(select(t));
        grid->setCurrentIndex(grid->model()->index(0, 3));
        ASSERT_EQ(grid->model()->index(0, 2).data().toString(), "BOB");
        messages.clear();
        way.remove();
        // Exactly one message, the warning, so no "Delete record?" question was asked before it.
        ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join('\n').toStdString();
        EXPECT_EQ(messages.shown[0].kind, "warning");
        EXPECT_EQ(messages.shown[0].text, "Only a manager of this project may delete another member's hours.");
        EXPECT_EQ(stored(t), 2);
        EXPECT_EQ(rows(), 2);
    }
    // Her own entry is hers to delete, asked first as before.
    grid->setCurrentIndex(grid->model()->index(1, 3));
    messages.clear();
    // One yes, for the question that must come before her own entry is deleted.
    messages.answers = {true};
    nav->button(DbNavigator::Delete)->click();
    EXPECT_EQ(messages.texts(), QStringList{"Delete record?"});
    // Counted by person over all tasks: her only entry is gone.
    EXPECT_EQ(count("select count(*) from HOURS where HOR_PERSONID = :P", {me}), 0);

    // A manager of the project deletes anybody's, asked first.
    selectProject(true);
    // Reselecting rebinds the grid under the manager role; row 0 is now Bob's, the only entry
    // left.
    ASSERT_TRUE(select(t));
    messages.clear();
    messages.answers = {true};
    nav->button(DbNavigator::Delete)->click();
    EXPECT_EQ(messages.texts(), QStringList{"Delete record?"});
    EXPECT_EQ(stored(t), 0);
}

TEST_P(TimesheetPaneTest, ADatabaseFailureKeepsTheTypedRowForARetry)
{
    selectProject(true);
    const int t = task(partId, {{}, me});
    ASSERT_TRUE(select(t));
    nav->button(DbNavigator::Insert)->click();
    grid->model()->setData(grid->model()->index(0, 1), "5");
    grid->model()->setData(grid->model()->index(0, 3), "kept");
    // With the table renamed away, the insert fails in the database.
    db().exec("alter table HOURS rename to HOURS_AWAY");
    nav->button(DbNavigator::Post)->click();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.front().kind, "error");
    // An error rather than a warning, and the row with its typed note stays in Insert.
    EXPECT_EQ(state(), Dataset::State::Insert);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "kept");

    // With the table restored, the same row posts on retry without being typed again.
    db().exec("alter table HOURS_AWAY rename to HOURS");
    messages.clear();
    nav->button(DbNavigator::Post)->click();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(stored(t), 1);

    // Dropping the connection needs PostgreSQL's server functions, so other engines stop here.
    if (engine() != Engine::PostgreSQL)
        return;
    // The server drops the console's connection while a row is open.
    nav->button(DbNavigator::Insert)->click();
    grid->model()->setData(grid->model()->index(0, 1), "1");
    grid->model()->setData(grid->model()->index(0, 3), "after the drop");
    // Ends every other session on this database except the one running this statement.
    db().exec("select pg_terminate_backend(pid) from pg_stat_activity "
              "where datname = current_database() and pid <> pg_backend_pid()");
    messages.clear();
    // Called through the seam directly: the post fails and returns false.
    EXPECT_FALSE(panes->PostTimesheet());
    EXPECT_TRUE(messages.texts().join('\n').contains("The connection to the database was lost."))
        << messages.texts().join('\n').toStdString();
    EXPECT_EQ(state(), Dataset::State::Insert);
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "after the drop");
}

TEST_P(TimesheetPaneTest, TheNotesColumnTakesTheFreeWidth)
{
    selectProject(true);
    ASSERT_TRUE(select(task(partId)));
    grid->resize(700, 200);
    panes->FitNotesColumn();
    const int used = grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2);
    // Notes gets the width the first three columns leave, less 40. With columns of 100, 60 and 120
    // in a 700 wide grid it would be 700 - 280 - 40 = 380.
    EXPECT_EQ(grid->columnWidth(3), 700 - used - 40);
    EXPECT_GT(grid->columnWidth(1), 0);

    const int before = grid->columnWidth(3);
    // At used + 41 the free width is 1, and the column is expected to keep its earlier width.
    grid->resize(used + 41, 200);
    panes->FitNotesColumn();
    EXPECT_EQ(grid->columnWidth(3), before) << "a free width of 1 leaves the column alone";
}

// The main window's rules and status bar with the pane in place.
TEST_P(TimesheetPaneTest, AnOpenRowDisablesTheEditorsAndASavedOneRefreshesTheStatusBar)
{
    selectProject(true);
    const int t = task(partId, {{}, me});
    // A whole main window around the pane, bound as select() would bind it, but without posting
    // first.
    TfrmMain main;
    main.setDataModule(&dm);
    main.pnlRight->bindTimesheet(dm.OpenTaskTimesheet(t), t);
    dm.OpenTask(t);
    main.pnlRight->ShowTask(dm.Task);
    // The editor actions are enabled while no timesheet row is open and disabled once Insert
    // starts one.
    EXPECT_TRUE(main.EditFormsActionsUpdate());
    main.pnlRight->navTimesheet->button(DbNavigator::Insert)->click();
    EXPECT_FALSE(main.EditFormsActionsUpdate());
    // Fields are set on the dataset directly, without the grid.
    dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(6);
    dm.TaskTimesheet->fieldByName("HOR_NOTE")->setValue("status");
    main.pnlRight->navTimesheet->button(DbNavigator::Post)->click();
    EXPECT_TRUE(main.EditFormsActionsUpdate());
    // After the post, panel 2 of the status bar shows today's total with one decimal.
    EXPECT_EQ(main.statMain->panel(2)->text(), "Total hours today: 6.0");
    // The pane's widgets keep their object names, so a lookup by name from the main window finds
    // them.
    EXPECT_EQ(main.findChild<QWidget *>("grdTimesheet"), main.pnlRight->grdTimesheet);
    EXPECT_EQ(main.findChild<QWidget *>("TaskControl"), main.pnlRight->TaskControl);
    EXPECT_EQ(main.findChild<QWidget *>("navTimesheet"), main.pnlRight->navTimesheet);
}

TEST_P(TimesheetPaneTest, AnEntryForAMemberDeletedMeanwhileIsRefusedAndKept)
{
    selectProject(true);
    const int t = task(partId, {{}, me});
    ASSERT_TRUE(select(t));
    nav->button(DbNavigator::Insert)->click();
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 2), "CARL"));
    grid->model()->setData(grid->model()->index(0, 1), "2");
    grid->model()->setData(grid->model()->index(0, 3), "for Carl");
    // Carl is deleted after being picked for the row.
    db().exec("delete from PERSONS where PRN_ID = :P", {carl}); // another console
    nav->button(DbNavigator::Post)->click();
    EXPECT_EQ(messages.texts(), QStringList{"The member of this entry was deleted by another user meanwhile. "
                                            "Choose another one or cancel the entry."});
    // The row stays open and nothing is stored; choosing another member lets the same row post.
    EXPECT_EQ(state(), Dataset::State::Insert);
    EXPECT_EQ(stored(t), 0);
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 2), "BOB"));
    nav->button(DbNavigator::Post)->click();
    EXPECT_EQ(count("select count(*) from HOURS where HOR_PERSONID = :P", {bob}), 1);
}

VELMORA_INSTANTIATE_ENGINES(TimesheetPaneTest);

} // namespace
