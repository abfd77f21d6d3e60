/*
 * Tests the assignments window, TfrmAssiments, once for each database engine set up by
 * VELMORA_INSTANTIATE_ENGINES. SetUp adds tasks to the fixture's projects, and the helpers open
 * the window, pick a person the way a user does, and read the sorted task column. The tests check
 * the window's layout, which tasks each member sees, how ticks follow the percent complete and
 * what Apply writes, which rows a manager may change, when pending ticks trigger a question,
 * Locate, and row colours. A subclass repeats the permission checks on PostgreSQL with a manager's
 * own server login.
 */
#include "ReviewFixture.h"
#include "SecuredTeam.h"

#include "ui/review/AssigmentsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Adds five tasks to the base fixture and keeps the ids of four so that tests can read their
// stored percentages back.
class AssignmentsTest : public ReviewTest
{
protected:
    void SetUp() override
    {
        // The base SetUp may skip the engine or fail, and seeding tasks after that would only add
        // more failures, so this returns early.
        ReviewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each task tuple has the assignee second, a date fourth that these tests use to mark a
        // task approved, the due date fifth and the percent complete sixth. For example, "anna
        // approved" carries today minus three days in the fourth field and appears in no list.
        const QDate today = QDate::currentDate();
        const QDate later = today.addDays(10);
        annaOpen = task(alphaPart, {{}, me, {}, {}, later, 60}, "anna open");
        annaDone = task(betaPart, {{}, me, {}, {}, later, 100}, "anna done");
        // Its id is not kept, because its only role is to be left out of every list as an approved
        // task.
        task(alphaPart, {{}, me, {}, today.addDays(-3), later, 100}, "anna approved");
        bobOpen = task(alphaPart, {{}, bob, {}, {}, later, 20}, "bob open");
        // Has no assignee, so it is the only task listed under "-UNASSIGNED-".
        nobodys = task(betaPart, {{}, {}, {}, {}, later, 0}, "nobody's");
    }

    // The window shown as the main window's command shows it.
    std::unique_ptr<TfrmAssiments> open()
    {
        auto w = std::make_unique<TfrmAssiments>(&dm);
        watch(*w);
        w->show();
        return w;
    }
    // The user picks an entry from the person list.
    static void choose(TfrmAssiments &w, const QString &entry)
    {
        // An ASSERT inside a helper returns only from the helper: the failure is recorded and the
        // calling test goes on.
        const int index = w.cmbPeople->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        w.cmbPeople->setCurrentIndex(index);
        // QComboBox emits activated only for a real user choice and never for setCurrentIndex, so
        // the signal is emitted by hand to make the form reload as it would after a click.
        emit w.cmbPeople->activated(index);
    }
    static QStringList tasks(const TfrmAssiments &w)
    {
        // Sorted so that comparisons do not depend on the order in which the form fills the list.
        QStringList t = column(w.lvAssigments, ReviewList::ColTask);
        t.sort();
        return t;
    }

    // Stay 0 until SetUp has run.
    int annaOpen = 0, annaDone = 0, bobOpen = 0, nobodys = 0;
};

TEST_P(AssignmentsTest, IsBuiltAsDesigned)
{
    auto w = open();
    EXPECT_EQ(w->objectName(), "frmAssiments");
    EXPECT_EQ(w->laPeople->text(), "&Responsible person:");
    EXPECT_EQ(w->laPeople->buddy(), w->cmbPeople);
    EXPECT_EQ(w->btnGetTasks->text(), "&Get tasks");
    EXPECT_EQ(w->btnLocate->text(), "&Locate selected");
    EXPECT_EQ(w->btnApply->text(), "&Apply");
    EXPECT_EQ(w->lvAssigments->objectName(), "lvAssigments");
    QStringList captions;
    for (int c = 0; c < w->lvAssigments->columnCount(); ++c)
        captions << w->lvAssigments->headerItem()->text(c);
    EXPECT_EQ(captions, QStringList({"Done", "Due to", "Project", "Group", "Part", "Task"}));
    // Tab order: person list, Get tasks, the list, Locate, Apply.
    QList<QWidget *> order{w->cmbPeople};
    // Walks the focus chain from the person list until it wraps or has five widgets. It keeps only
    // visible tab stops and drops children of the combo and of the tree, such as the tree's
    // viewport, so the result is the order a user tabs through.
    for (QWidget *x = w->cmbPeople->nextInFocusChain(); x != w->cmbPeople && order.size() < 5; x = x->nextInFocusChain())
        if (x->focusPolicy() & Qt::TabFocus && x->isVisibleTo(w.get()) && !w->cmbPeople->isAncestorOf(x)
            && (x == w->lvAssigments || !w->lvAssigments->isAncestorOf(x)))
            order << x;
    EXPECT_EQ(order, QList<QWidget *>({w->cmbPeople, w->btnGetTasks, w->lvAssigments, w->btnLocate, w->btnApply}));
}

TEST_P(AssignmentsTest, AMemberWhoManagesNothingSeesOnlyTheirOwnTasks)
{
    selectProject(alpha, {bob});
    // With BOB as alpha's only manager, the current member, ANNA, manages nothing, and this
    // precondition must hold before the checks below mean anything.
    ASSERT_FALSE(dm.IsManager());
    auto w = open();
    EXPECT_FALSE(w->cmbPeople->isEnabled());
    EXPECT_EQ(w->cmbPeople->currentText(), "ANNA");
    // "anna done" belongs to beta and "anna open" to alpha, so the list spans projects, while
    // "anna approved" is left out.
    EXPECT_EQ(tasks(*w), QStringList({"anna done", "anna open"})) << "both projects, unapproved only";
    EXPECT_EQ(w->windowTitle(), "Velmora - Assigments");
}

TEST_P(AssignmentsTest, AManagerChoosesWhoseTasksAreListed)
{
    selectProject(alpha, {me});
    auto w = open();
    ASSERT_TRUE(w->cmbPeople->isEnabled());
    QStringList entries;
    for (int i = 0; i < w->cmbPeople->count(); ++i)
        entries << w->cmbPeople->itemText(i);
    // The two special entries sort with the names because '-' comes before every capital letter.
    EXPECT_EQ(entries, QStringList({"-ALL-", "-UNASSIGNED-", "ANNA", "BOB", "CARL"})) << "sorted together";
    EXPECT_EQ(w->cmbPeople->currentText(), "-ALL-") << "the first entry at the first showing";

    // CARL has no tasks, so the list shows a single "Nothing" row in column 0, not a task. ANNA
    // comes last so that the hide-and-show check below finds her selected.
    const struct
    {
        const char *entry;
        QStringList tasks;
    } cases[] = {
        {"-ALL-", {"anna done", "anna open", "bob open", "nobody's"}},
        {"-UNASSIGNED-", {"nobody's"}},
        {"BOB", {"bob open"}},
        {"CARL", {"Nothing"}},
        {"ANNA", {"anna done", "anna open"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        choose(*w, c.entry);
        if (c.tasks == QStringList{"Nothing"})
            EXPECT_EQ(column(w->lvAssigments, 0), c.tasks);
        else
            EXPECT_EQ(tasks(*w), c.tasks);
    }

    // The choice survives hiding and showing again.
    w->hide();
    // Showing again keeps the last choice, unlike the first showing, which picks "-ALL-".
    w->show();
    EXPECT_EQ(w->cmbPeople->currentText(), "ANNA");
    // No question is asked on hiding because no tick is pending.
    EXPECT_TRUE(messages.shown.isEmpty());

    // A project chosen meanwhile that this member does not manage: own tasks only.
    choose(*w, "-ALL-");
    // Beta is switched to BOB's management behind the window. Get tasks reads the rights again, so
    // the list is disabled and falls back to ANNA's own tasks.
    selectProject(beta, {bob});
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    EXPECT_FALSE(w->cmbPeople->isEnabled());
    EXPECT_EQ(w->cmbPeople->currentText(), "ANNA");
    EXPECT_EQ(tasks(*w), QStringList({"anna done", "anna open"}));
}

TEST_P(AssignmentsTest, TicksAreLoadedFromThePercentageAndApplySetsOneHundredOrZero)
{
    // The three extra tasks have no due date and test the edges of the tick rule: 99, no value and
    // more than 100.
    const int ninetyNine = task(alphaPart, {{}, me, {}, {}, {}, 99}, "ninety-nine");
    const int unknown = task(alphaPart, {{}, me, {}, {}, {}, QVariant()}, "unknown");
    const int over = task(alphaPart, {{}, me, {}, {}, {}, 110}, "over");
    selectProject(alpha, {bob});
    auto w = open();
    // A row loads ticked when its percent is 100 or more, so 100 and 110 are ticked and 99 is not.
    EXPECT_EQ(ReviewList::isTicked(rowOf(w->lvAssigments, "anna done")), true);
    EXPECT_EQ(ReviewList::isTicked(rowOf(w->lvAssigments, "over")), true) << "100 or more";
    EXPECT_EQ(ReviewList::isTicked(rowOf(w->lvAssigments, "ninety-nine")), false);

    // Apply writes 100 for a ticked row below 100 and 0 for an unticked row at exactly 100, and
    // keeps every other value. For example, "over" stays at 110 and "ninety-nine" stays at 99.
    const struct
    {
        int task;
        const char *name;
        bool toggle;
        QVariant after;
    } cases[] = {
        {annaOpen, "anna open", true, 100},   // ticked below 100
        {unknown, "unknown", true, 100},      // no percentage reads as 0
        {annaDone, "anna done", true, 0},     // unticked at exactly 100
        {ninetyNine, "ninety-nine", false, 99},
        {over, "over", false, 110},           // ticked and not below 100: kept
    };
    for (const auto &c : cases)
        if (c.toggle)
            toggle(w->lvAssigments, c.name);
    // Pending because rows were ticked below 100. Unticking at 100 alone does not count, as a
    // later test shows.
    EXPECT_TRUE(w->HasPendingChanges());
    const QList<bool> before = ticks(w->lvAssigments);
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    for (const auto &c : cases)
        EXPECT_EQ(completeOf(c.task), c.after) << c.name;
    // Apply does not reload the list, so every tick stays where the user left it.
    EXPECT_EQ(ticks(w->lvAssigments), before) << "the rows stay as they were";
    EXPECT_FALSE(w->HasPendingChanges());
    // One refresh of the main window for the whole Apply, not one for each row.
    EXPECT_EQ(refreshed, 1) << "the main window shows the new values";
    EXPECT_TRUE(messages.shown.isEmpty());

    // A task at 100 stays listed, ticked, until it is approved.
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    EXPECT_TRUE(ReviewList::isTicked(rowOf(w->lvAssigments, "anna open")));
    EXPECT_FALSE(ReviewList::isTicked(rowOf(w->lvAssigments, "anna done")));
    EXPECT_TRUE(messages.shown.isEmpty()) << "nothing pending: no question";
}

TEST_P(AssignmentsTest, AManagerOfOneProjectChangesOnlyTheTasksTheyMay)
{
    // ANNA manages alpha; CARL manages gamma; beta has no managers, so it is everybody's.
    const int gamma = project("gamma");
    const int gammaPart = part(group(gamma, "Ops"), "Backups");
    // CARL becomes gamma's only manager, so ANNA's managing alpha gives her no right to gamma's
    // tasks except her own.
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {gamma, carl});
    const QDate later = QDate::currentDate().addDays(10);
    const int bobsGamma = task(gammaPart, {{}, bob, {}, {}, later, 20}, "bob's elsewhere");
    const int bobsGammaDone = task(gammaPart, {{}, bob, {}, {}, later, 100}, "bob's elsewhere, done");
    const int nobodysGamma = task(gammaPart, {{}, {}, {}, {}, later, 0}, "nobody's elsewhere");
    const int annasGamma = task(gammaPart, {{}, me, {}, {}, later, 10}, "anna's elsewhere");
    selectProject(alpha, {me});
    auto w = open();
    choose(*w, "-ALL-");
    // This tooltip goes on the tick column of each refused row, and an allowed row has an empty
    // tooltip.
    const QString why = "Only the member a task is assigned to, or a manager of its project, may change its percent complete.";
    const struct
    {
        const char *task;
        bool may;
    } rows[] = {
        {"bob open", true},        // her project
        {"nobody's", true},        // a project without managers
        {"anna done", true},       // her own
        {"anna's elsewhere", true},
        {"bob's elsewhere", false},
        {"bob's elsewhere, done", false},
        {"nobody's elsewhere", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.task);
        QTreeWidgetItem *item = rowOf(w->lvAssigments, r.task);
        ASSERT_TRUE(item);
        // The tick is recorded before Space so that the expectation does not depend on the row's
        // starting percentage.
        const bool ticked = ReviewList::isTicked(item);
        w->lvAssigments->setFocus();
        w->lvAssigments->setCurrentItem(item);
        QTest::keyClick(w->lvAssigments, Qt::Key_Space);
        EXPECT_EQ(ReviewList::isTicked(item), r.may ? !ticked : ticked) << "Space toggles only a task she may change";
        EXPECT_EQ(item->toolTip(ReviewList::ColTick), r.may ? QString() : why);
    }
    // The refused row at 100 keeps its tick, so it also keeps its stored value.
    EXPECT_TRUE(ReviewList::isTicked(rowOf(w->lvAssigments, "bob's elsewhere, done"))) << "a task at 100 still shows so";

    const qint64 before = dm.connection()->statementCount();
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    // Four rows change: "bob open", "nobody's", "anna done" and "anna's elsewhere". That gives 2 +
    // 3 × 4 = 14 statements, and refused rows add none.
    EXPECT_EQ(dm.connection()->statementCount() - before, 2 + 3 * 4) << "begin, commit and three per written row";
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(completeOf(bobOpen), 100);
    EXPECT_EQ(completeOf(nobodys), 100);
    // "anna done" was unticked at exactly 100, so it is written as 0.
    EXPECT_EQ(completeOf(annaDone), 0);
    EXPECT_EQ(completeOf(annasGamma), 100);
    EXPECT_EQ(completeOf(bobsGamma), 20);
    EXPECT_EQ(completeOf(bobsGammaDone), 100);
    EXPECT_EQ(completeOf(nobodysGamma), 0);

    // Taken off alpha's managers by another console after Get tasks: left alone and counted.
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    toggle(w->lvAssigments, "bob open");
    db().exec("delete from MANAGERS where PM_PROJECTID = :P", {alpha});
    db().exec("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {alpha, carl});
    messages.clear();
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_EQ(completeOf(bobOpen), 100);
    // The form checks rights again when it applies, leaves the row at 100, counts it and warns
    // once.
    EXPECT_EQ(w->lastSkipped(), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_TRUE(messages.shown[0].text.startsWith("1 of the ticked tasks")) << messages.last().toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("no longer yours to change")) << messages.last().toStdString();
}

TEST_P(AssignmentsTest, PendingTicksAreOfferedBeforeTheyWouldBeLost)
{
    selectProject(alpha, {me});
    // Every trigger is tried with both answers: picking another person, Get tasks and closing.
    enum Trigger { Switch, GetTasks, Close };
    const struct
    {
        Trigger trigger;
        bool yes;
    } cases[] = {{Switch, true}, {Switch, false}, {GetTasks, true}, {GetTasks, false}, {Close, true}, {Close, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "trigger " << c.trigger << " yes " << c.yes);
        // Each round opens a new window, and a Yes round has written 100, so the task is reset to
        // 60 before every round.
        sql().execute("update TASKS set TSK_COMPLETE = 60 where TSK_ID = :T", {annaOpen});
        auto w = open();
        choose(*w, "ANNA");
        toggle(w->lvAssigments, "anna open");
        messages.clear();
        // One scripted answer for the single question that each trigger should ask.
        messages.answers = {c.yes};
        switch (c.trigger) {
        case Switch: choose(*w, "BOB"); break;
        case GetTasks: QTest::mouseClick(w->btnGetTasks, Qt::LeftButton); break;
        case Close: w->close(); break;
        }
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, "question");
        EXPECT_EQ(messages.shown[0].title, "Velmora - Assigments");
        EXPECT_EQ(messages.shown[0].text, "Apply completion status to tasks?");
        // Yes applies before the switch, reload or close goes on. No drops the tick and the stored
        // 60 stays.
        EXPECT_EQ(completeOf(annaOpen), c.yes ? 100 : 60) << "No loses the tick";
        if (c.trigger == Close) {
            EXPECT_FALSE(w->isVisible()) << "closed either way";
            // The window closes whatever the answer, so it is shown again to read the list back.
            w->show();
        }
        choose(*w, "ANNA");
        // A fresh load of ANNA's tasks shows the tick only if Yes wrote 100.
        EXPECT_EQ(ReviewList::isTicked(rowOf(w->lvAssigments, "anna open")), c.yes);
    }
}

TEST_P(AssignmentsTest, UntickingATaskAtOneHundredAsksNothingOnItsOwn)
{
    selectProject(alpha, {me});
    auto w = open();
    choose(*w, "ANNA");
    toggle(w->lvAssigments, "anna done");
    // Unticking a task at 100 is not a pending change on its own, so switching people and closing
    // ask nothing.
    EXPECT_FALSE(w->HasPendingChanges());
    choose(*w, "BOB");
    w->show();
    w->close();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(completeOf(annaDone), 100) << "only Apply writes it";
}

// Locate reports the current task's id to the main window through the fixture's located list.
TEST_P(AssignmentsTest, LocateHandsTheSelectedTaskToTheMainWindow)
{
    selectProject(alpha, {me});
    auto w = open();
    choose(*w, "ANNA");
    QTreeWidget *list = w->lvAssigments;
    // The task of the other project, by button, Enter and double-click.
    list->setCurrentItem(rowOf(list, "anna done"));
    QTest::mouseClick(w->btnLocate, Qt::LeftButton);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    list->setCurrentItem(rowOf(list, "anna open"));
    const QRect cell = list->visualItemRect(rowOf(list, "anna open"));
    // A point near the row's right edge keeps the clicks off the Done column, the first one, so
    // they select the row instead of toggling its tick.
    const QPoint inCell(cell.right() - 4, cell.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, inCell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, inCell);
    // The button and Return each locate "anna done". The single click adds nothing and only the
    // double-click locates "anna open".
    EXPECT_EQ(located, QList<int>({annaDone, annaDone, annaOpen}));

    // Nothing selected, or the "Nothing" row: nothing happens.
    located.clear();
    // With nothing selected, Locate does nothing.
    list->clearSelection();
    QTest::mouseClick(w->btnLocate, Qt::LeftButton);
    choose(*w, "CARL");
    ASSERT_EQ(column(list, 0), QStringList({"Nothing"}));
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(w->btnLocate, Qt::LeftButton);
    QTest::keyClick(list, Qt::Key_Enter);
    // On the "Nothing" row, Locate, Enter and Apply all do nothing and show no message.
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_TRUE(located.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(AssignmentsTest, RowsAreColouredByDueDateAndAssignee)
{
    // Overdue covers a due date of today or earlier, and also no due date. It wins over
    // Unassigned, as "late and nobody's" shows. An unassigned task that is due later is
    // Unassigned, and an own task that is due later is Normal.
    const QDate today = QDate::currentDate();
    task(alphaPart, {{}, me, {}, {}, today, 0}, "due today");
    task(alphaPart, {{}, me, {}, {}, {}, 0}, "no due date");
    task(alphaPart, {{}, me, {}, {}, today.addDays(-1), 0}, "late");
    task(alphaPart, {{}, {}, {}, {}, today.addDays(-1), 0}, "late and nobody's");
    selectProject(alpha, {me});
    auto w = open();
    const struct
    {
        const char *task;
        RowLook look;
    } cases[] = {
        {"due today", RowLook::Overdue},  {"no due date", RowLook::Overdue}, {"late", RowLook::Overdue},
        {"late and nobody's", RowLook::Overdue}, {"nobody's", RowLook::Unassigned}, {"anna open", RowLook::Normal},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w->lookOf(ReviewList::taskIdOf(rowOf(w->lvAssigments, c.task))), c.look) << c.task;
    // The "Nothing" row carries task id 0, which looks Normal.
    EXPECT_EQ(w->lookOf(0), RowLook::Normal) << "the Nothing row";
}

TEST_P(AssignmentsTest, AMemberDeletedByAnotherConsoleLeavesAnEmptyList)
{
    selectProject(alpha, {me});
    // CARL is deleted behind the data module. The person list still offers him, since choose
    // asserts the entry exists, but his query finds nothing and no error is shown.
    db().exec("delete from PERSONS where PRN_ID = :P", {carl});
    auto w = open();
    choose(*w, "CARL");
    EXPECT_EQ(column(w->lvAssigments, 0), QStringList({"Nothing"}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(AssignmentsTest);

// On a secured server, with a manager's own login: the console leaves alone
// what the server would refuse, so the server's refusal never speaks first.
class AssignmentsSecuredTest : public AssignmentsTest
{
protected:
    void SetUp() override
    {
        AssignmentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Server-side rights are checked only on PostgreSQL, so other engines skip the test after
        // the base SetUp.
        if (engine() != Engine::PostgreSQL)
            GTEST_SKIP() << "the server's rights are PostgreSQL's";
        team.secure(*dm.connection(), cs());
        // PostgreSQL roles exist across the whole server, so a unique name keeps runs from
        // colliding.
        jonasName = ServerLogins::unique("JONAS");
        jonas = person(jonasName);
        team.addLogin(*dm.connection(), jonasName);
    }
    void TearDown() override
    {
        // PostgreSQL will not drop a role that still holds rights in a database, so the logins go
        // after the base teardown.
        AssignmentsTest::TearDown();
        team.dropLogins();
    }
    SecuredTeam team;
    QString jonasName;
    int jonas = 0;
};

TEST_P(AssignmentsSecuredTest, AManagersOwnLoginAppliesOnlyWhatTheServerTakes)
{
    // JONAS manages alpha; CARL manages beta.
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {alpha, jonas});
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {beta, carl});
    const int jonasesBeta = task(betaPart, {{}, jonas, {}, {}, QDate::currentDate().addDays(3), 0}, "jonas's elsewhere");
    // A second data module connected with JONAS's own login, so the server checks his rights
    // rather than the owner's.
    TdmMain asJonas;
    ASSERT_TRUE(asJonas.Connect(team.memberCs, jonasName, SecuredTeam::password(jonasName)))
        << messages.texts().join('\n').toStdString();
    asJonas.OpenProjects();
    ASSERT_TRUE(asJonas.OpenGroups(alpha));
    ASSERT_TRUE(asJonas.IsManager());
    auto w = std::make_unique<TfrmAssiments>(&asJonas);
    w->show();
    choose(*w, "-ALL-");
    for (QTreeWidgetItem *item : w->lvAssigments->rows()) {
        w->lvAssigments->setFocus();
        w->lvAssigments->setCurrentItem(item);
        QTest::keyClick(w->lvAssigments, Qt::Key_Space); // a user tries every row
    }
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    // No message appears because the console never sent a row the server would refuse.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(completeOf(annaOpen), 100) << "alpha: his project";
    EXPECT_EQ(completeOf(bobOpen), 100);
    EXPECT_EQ(completeOf(jonasesBeta), 100) << "his own task in beta";
    EXPECT_EQ(completeOf(annaDone), 100) << "beta is CARL's";
    EXPECT_EQ(completeOf(nobodys), 0);

    // Taken off alpha's managers meanwhile: the console counts the row, the server says nothing.
    QTest::mouseClick(w->btnGetTasks, Qt::LeftButton);
    toggle(w->lvAssigments, "bob open");
    // JONAS is replaced by CARL as alpha's manager after the reload, so the untick of "bob open"
    // is no longer his to apply.
    db().exec("update MANAGERS set PM_PERSONID = :C where PM_PROJECTID = :P and PM_PERSONID = :M", {carl, alpha, jonas});
    messages.clear();
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    EXPECT_EQ(completeOf(bobOpen), 100);
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.shown[0].text.startsWith("1 of the ticked tasks")) << messages.last().toStdString();
    // The warning comes from the console's own count, not from a server refusal.
    EXPECT_FALSE(messages.shown[0].text.contains("server")) << messages.last().toStdString();
    w.reset();
}

VELMORA_INSTANTIATE_ENGINES(AssignmentsSecuredTest);

} // namespace
