/*
 * Exercises the task detail frame, placed in a fixture window beside an outside line edit and
 * bound to a data module, for each database engine the fixture is instantiated with. show() opens
 * a task in the data module and hands its dataset to the frame. retype, typeKey and leaveFrame act
 * as a user would. column and snapshot read back what reached the database. The tests cover who
 * may change the percent complete, approving and withdrawing approval, refused saves that restore
 * the stored values, showing without writing, validation messages, mail buttons, lists, focus
 * order, notes, and a member deleted concurrently.
 */
#include "TaskFixture.h"

#include "ui/task/TaskFrame.h"
#include "ui/widgets/DbDatePicker.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbLookupCombo.h"
#include "ui/widgets/DbRichEdit.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

class TaskFrameTest : public PaneTest
{
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // Returning early stops widgets from being placed on a fixture whose base setup was
        // skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        outside = place(new QLineEdit);
        frame = place(new TfraTaskControl);
        // The frame is given the data module before any task is shown. Activating the window lets
        // focus changes and key events reach the widgets.
        frame->setDataModule(&dm);
        QApplication::setActiveWindow(&window);
    }
    void show(int taskId)
    {
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(dm.OpenTask(taskId));
        frame->ShowTask(dm.Task);
    }
    static void retype(QWidget *box, const QString &text)
    {
        // Selecting all in a line edit makes the typed text replace the old value; other widgets
        // receive the keys at their cursor.
        box->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->selectAll();
        typeKeys(text);
    }
    // Moves the focus out of the frame, as clicking the tree does.
    void leaveFrame()
    {
        outside->setFocus();
        // Processing events lets the focus-out handling run before the test reads the database.
        QApplication::processEvents();
    }
    bool focused(QWidget *w) const
    {
        QWidget *f = QApplication::focusWidget();
        // Focus on a child of w also counts, so a control whose focus lands in an inner widget is
        // still recognised.
        return f == w || (f && w->isAncestorOf(f));
    }

    TfraTaskControl *frame = nullptr;
    QLineEdit *outside = nullptr;
};

TEST_P(TaskFrameTest, AMemberChangesThePercentCompleteAndNothingElse)
{
    // The current user does not manage the project, and the task is assigned to `me` with 10
    // percent done.
    selectProject(false);
    const int t = task(partId, {bug, me, QDate(2026, 5, 1), {}, QDate(2026, 6, 1), 10}, "mine");
    show(t);
    // Apart from the percent controls, every field is read-only or disabled for a member.
    for (DbEdit *e : {frame->edDescription, frame->edHours})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    for (DbLookupCombo *c : {frame->cmbAssignTo, frame->cmbIssuedBy, frame->cmbType})
        EXPECT_TRUE(c->isReadOnly()) << c->objectName().toStdString();
    EXPECT_TRUE(frame->Editor->isReadOnly());
    for (QWidget *w : {static_cast<QWidget *>(frame->dpEstimateDate), static_cast<QWidget *>(frame->dpIssuedDate),
                       static_cast<QWidget *>(frame->chkApprove)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(frame->edComplete->isEnabled());
    EXPECT_TRUE(frame->progComplete->isEnabled());
    EXPECT_EQ(frame->progComplete->value(), 10);

    // The box and Enter.
    retype(frame->edComplete, "35");
    // Enter saves the box, and each saved task refreshes the status totals.
    typeKey(Qt::Key_Return);
    EXPECT_EQ(column(t, "TSK_COMPLETE").toInt(), 35);
    EXPECT_EQ(frame->progComplete->value(), 35);
    EXPECT_FALSE(totals.calls.isEmpty()) << "a saved task refreshes the status figures";

    // The slider writes when it is left.
    frame->progComplete->setFocus();
    // Two single steps and one page step take the slider from 35 to 47. Nothing is written until
    // the focus leaves the frame.
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_PageUp);
    EXPECT_EQ(column(t, "TSK_COMPLETE").toInt(), 35);
    leaveFrame();
    EXPECT_EQ(column(t, "TSK_COMPLETE").toInt(), 47);
    EXPECT_EQ(frame->edComplete->text(), "47");

    // Leaving it unmoved still saves (the rules run).
    const int saves = totals.calls.size();
    frame->progComplete->setFocus();
    leaveFrame();
    // Exactly one more totals call shows that a save ran even though the value did not change.
    EXPECT_EQ(totals.calls.size(), saves + 1);

    // Everything else stays as it is.
    const QString before = snapshot();
    retype(frame->edDescription, "not mine to change");
    typeKey(Qt::Key_Return);
    frame->cmbAssignTo->setFocus();
    typeKey(Qt::Key_Delete);
    typeKey(Qt::Key_Down);
    leaveFrame();
    // Typing into the read-only description and pressing keys on the assignee list leave the
    // database, the text and the shown assignee as stored.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(frame->edDescription->text(), "mine");
    EXPECT_EQ(frame->cmbAssignTo->currentText(), "ANNA");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(TaskFrameTest, ThePercentIsTheAssigneesOrAManagersToChange)
{
    const struct
    {
        const char *name;
        bool annaManages;
        QVariant assignee;
        QVariant approved;
        // A member may change the percent only on a task assigned to them. A manager may change it
        // on any task. A stored approval date locks it even for the assignee.
        bool may;
    } cases[] = {
        {"her own task", false, me, {}, true},
        {"BOB's task", false, bob, {}, false},
        {"nobody's task", false, {}, {}, false},
        {"BOB's task, she manages", true, bob, {}, true},
        {"nobody's task, she manages", true, {}, {}, true},
        {"her own task, approved", false, me, QDate(2026, 5, 10), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selectProject(c.annaManages);
        const int t = task(partId, {{}, c.assignee, {}, c.approved, {}, 30}, c.name);
        show(t);
        EXPECT_EQ(frame->edComplete->isEnabled(), c.may);
        EXPECT_EQ(frame->progComplete->isEnabled(), c.may);
        EXPECT_EQ(frame->progComplete->value(), 30);
    }

    // Keys reach neither where the percent is not hers to change, and no save asks the rules.
    selectProject(false);
    const int colleagues = task(partId, {{}, bob, {}, {}, {}, 30}, "BOB's");
    show(colleagues);
    frame->progComplete->setFocus();
    typeKey(Qt::Key_PageUp);
    leaveFrame();
    // The keys on a colleague's task leave the stored 30 untouched, and no rule message appears.
    EXPECT_EQ(column(colleagues, "TSK_COMPLETE").toInt(), 30);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(TaskFrameTest, ApprovingSetsTodayAndAHundredAndLocksThePercent)
{
    // Only a managing user sees the approve box enabled.
    selectProject(true);
    const int t = task(partId, {{}, bob, {}, {}, {}, 60});
    show(t);
    EXPECT_TRUE(frame->chkApprove->isEnabled());
    QTest::mouseClick(frame->chkApprove, Qt::LeftButton);
    // Approving sets the percent to 100 and the completion date to today. The comparison uses
    // midnight, so the date carries no time part.
    EXPECT_EQ(column(t, "TSK_COMPLETE").toInt(), 100);
    EXPECT_EQ(dm.Task->fieldByName("TSK_COMPLETEDATE")->asDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_FALSE(column(t, "TSK_COMPLETEDATE").isNull());
    EXPECT_FALSE(frame->edComplete->isEnabled());
    EXPECT_FALSE(frame->progComplete->isEnabled());
    EXPECT_EQ(frame->progComplete->value(), 100);

    // The lock holds for whoever shows the task next.
    selectProject(false);
    show(t);
    EXPECT_FALSE(frame->edComplete->isEnabled());
    EXPECT_FALSE(frame->progComplete->isEnabled());
}

TEST_P(TaskFrameTest, WithdrawingApprovalLowersAHundredToNinetyNineOnly)
{
    selectProject(true);
    // Withdrawing approval with Space clears the completion date. Only a stored 100 drops to 99;
    // 40 stays 40. The percent controls become editable again.
    for (const auto &[stored, expected] : {std::pair{100, 99}, std::pair{40, 40}}) {
        const int t = task(partId, {{}, bob, {}, QDate(2026, 5, 10), {}, stored});
        show(t);
        ASSERT_TRUE(frame->chkApprove->isChecked());
        frame->chkApprove->setFocus();
        typeKey(Qt::Key_Space);
        EXPECT_TRUE(column(t, "TSK_COMPLETEDATE").isNull()) << stored;
        EXPECT_EQ(column(t, "TSK_COMPLETE").toInt(), expected);
        EXPECT_TRUE(frame->edComplete->isEnabled());
        EXPECT_TRUE(frame->progComplete->isEnabled());
        EXPECT_EQ(frame->progComplete->value(), expected);
    }
}

TEST_P(TaskFrameTest, ARefusedSaveBringsBackTheStoredValues)
{
    selectProject(true);
    const int t = task(partId, {{}, me, QDate(2026, 5, 1), {}, {}, 0}, "stored text");
    // The task's only booking falls two days after its issue date, so later issue dates break the
    // rule.
    book(t, me, QDate(2026, 5, 3), 2);
    show(t);
    // The spy records every descriptionChanged emission with its text.
    QSignalSpy renamed(frame, &TfraTaskControl::descriptionChanged);

    retype(frame->edDescription, "typed text");
    frame->dpIssuedDate->setFocus(); // the description reaches the record
    frame->dpIssuedDate->setDate(QDate(2026, 5, 4));
    typeKey(Qt::Key_Return);
    // The refusal is reported under the main caption, and the dataset returns to Browse. Both the
    // typed description and the issue date revert to the stored values, while the picker keeps the
    // chosen date.
    EXPECT_EQ(messages.texts(), QStringList{"Issued date cannot be later than existing timesheet information!"});
    EXPECT_EQ(messages.shown.value(0).title, AppInfo::mainCaption());
    EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
    EXPECT_EQ(frame->edDescription->text(), "stored text");
    EXPECT_EQ(column(t, "TSK_DESC").toString(), "stored text");
    EXPECT_EQ(column(t, "TSK_ISSUEDATE").toDate(), QDate(2026, 5, 1));
    EXPECT_EQ(frame->dpIssuedDate->date(), QDate(2026, 5, 4)) << "the picker keeps what the user chose";
    ASSERT_EQ(renamed.count(), 2) << "the node follows the typed text and comes back";
    EXPECT_EQ(renamed.at(0).at(0).toString(), "typed text");
    EXPECT_EQ(renamed.at(1).at(0).toString(), "stored text");

    // The first booking's day itself is accepted.
    messages.clear();
    // An issue date on the booking's own day passes, so the limit includes that day.
    frame->dpIssuedDate->setDate(QDate(2026, 5, 3));
    typeKey(Qt::Key_Return);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(column(t, "TSK_ISSUEDATE").toDate(), QDate(2026, 5, 3));
}

TEST_P(TaskFrameTest, ShowingTasksNeverWritesAnything)
{
    selectProject(true);
    const int full = task(partId, {bug, bob, QDate(2026, 5, 1), QDate(2026, 5, 20), QDate(2026, 5, 15), 100}, "full");
    // Notes, issuer and hours are written straight through SQL so that showing the task has
    // something to display.
    sql().execute("update TASKS set TSK_NOTES = :N, TSK_ISSUEDPERSONID = :P, TSK_ESTIMATEHOURS = 7.5 where TSK_ID = :T",
                  {QByteArray("{\\rtf1 Remember the milk}"), carl, full});
    const int bare = task(partId, {}, "bare");
    // A task whose percent is NULL must show 0 on the slider.
    sql().execute("update TASKS set TSK_COMPLETE = NULL where TSK_ID = :T", {bare});
    const QString before = snapshot();

    show(full);
    EXPECT_EQ(frame->edDescription->text(), "full");
    EXPECT_EQ(frame->cmbAssignTo->currentText(), "BOB");
    EXPECT_EQ(frame->cmbIssuedBy->currentText(), "CARL");
    EXPECT_EQ(frame->cmbType->currentText(), "Bug");
    EXPECT_EQ(frame->edHours->text(), "7.5");
    EXPECT_EQ(frame->dpEstimateDate->date(), QDate(2026, 5, 15));
    EXPECT_EQ(frame->dpIssuedDate->date(), QDate(2026, 5, 1));
    EXPECT_TRUE(frame->chkApprove->isChecked());
    EXPECT_EQ(frame->progComplete->value(), 100);
    // The task page is visible, and the notes page appears because the task has notes.
    EXPECT_TRUE(frame->PageControl->isTabVisible(frame->PageControl->indexOf(frame->tsTask)));
    EXPECT_TRUE(frame->PageControl->isTabVisible(frame->PageControl->indexOf(frame->tsNotes)));
    EXPECT_TRUE(frame->Editor->toPlainText().contains("Remember the milk"));

    show(bare);
    EXPECT_EQ(frame->cmbAssignTo->currentIndex(), -1);
    EXPECT_EQ(frame->dpEstimateDate->date(), QDate(2026, 5, 15)) << "a task without a due date keeps the picker's";
    EXPECT_FALSE(frame->chkApprove->isChecked());
    EXPECT_EQ(frame->progComplete->value(), 0);
    // Without notes, the notes page is hidden.
    EXPECT_FALSE(frame->PageControl->isTabVisible(frame->PageControl->indexOf(frame->tsNotes)));

    // Showing no task hides the task page and empties the description.
    frame->ShowTask(nullptr);
    EXPECT_FALSE(frame->PageControl->isTabVisible(frame->PageControl->indexOf(frame->tsTask)));
    EXPECT_EQ(frame->edDescription->text(), "");

    // The snapshot taken before showing still matches, and no totals refresh or message occurred.
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(totals.calls.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(TaskFrameTest, EnterSavesTheBoxAndTheNodeFollowsTheDescription)
{
    selectProject(true);
    const int t = task(partId, {}, "old name");
    show(t);
    QSignalSpy renamed(frame, &TfraTaskControl::descriptionChanged);
    retype(frame->edDescription, "new name");
    // Typing puts the dataset into Edit; Enter posts it and returns it to Browse, renaming the
    // node once.
    EXPECT_EQ(dm.Task->state(), Dataset::State::Edit);
    typeKey(Qt::Key_Return);
    EXPECT_EQ(column(t, "TSK_DESC").toString(), "new name");
    EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), "new name");

    retype(frame->edHours, "12.5");
    typeKey(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(column(t, "TSK_ESTIMATEHOURS").toDouble(), 12.5);

    // A pending edit is saved when the focus leaves the frame, and by the next task.
    retype(frame->edHours, "3");
    leaveFrame();
    EXPECT_DOUBLE_EQ(column(t, "TSK_ESTIMATEHOURS").toDouble(), 3);
    retype(frame->edHours, "4");
    const int other = task(partId);
    // Showing no task still posts the edit pending on the previous task before clearing the frame.
    frame->ShowTask(nullptr);
    EXPECT_DOUBLE_EQ(column(t, "TSK_ESTIMATEHOURS").toDouble(), 4);
    show(other);
}

TEST_P(TaskFrameTest, BadInputIsRefusedAndTheStoredValueComesBack)
{
    selectProject(true);
    const int t = task(partId, {{}, {}, {}, {}, {}, 20});
    sql().execute("update TASKS set TSK_ESTIMATEHOURS = 8 where TSK_ID = :T", {t});
    show(t);
    const struct
    {
        DbEdit *box;
        const char *typed;
        const char *says;
    } cases[] = {
        {frame->edComplete, "150", "Percent complete must be between 0 and 100."},
        {frame->edComplete, "-5", "Percent complete must be between 0 and 100."},
        {frame->edComplete, "half", "'half' is not a whole number, as % Complete needs."},
        {frame->edHours, "lots", "'lots' is not a valid number for Estim. Hours."},
        {frame->edHours, "1,5", "'1,5' is not a valid number for Estim. Hours: use a point for the decimals."},
        {frame->edHours, "-2", "Estimated hours cannot be negative."},
        {frame->edDescription, " ", "The task needs a description."},
    };
    const QString before = snapshot();
    // Each bad value draws its message and leaves the dataset in Browse.
    for (const auto &c : cases) {
        messages.clear();
        retype(c.box, QString::fromLatin1(c.typed));
        typeKey(Qt::Key_Return);
        EXPECT_EQ(messages.last(), c.says) << c.typed;
        EXPECT_EQ(dm.Task->state(), Dataset::State::Browse) << c.typed;
    }
    // After all the cases, the boxes show the stored 20 and 8 again, and the database is
    // unchanged.
    EXPECT_EQ(frame->edComplete->text(), "20");
    EXPECT_EQ(frame->edHours->text(), "8");
    EXPECT_EQ(frame->progComplete->value(), 20);
    EXPECT_EQ(snapshot(), before);
}

TEST_P(TaskFrameTest, APendingEditRefusedOnItsWayOutSaysSoTwice)
{
    selectProject(true);
    const int t = task(partId, {{}, me, {}, {}, {}, 0});
    book(t, me, QDate(2026, 5, 12), 1);
    show(t);
    // Editing the dataset directly sets a completion date before the task's booking without going
    // through the frame's controls.
    dm.Task->edit();
    dm.Task->fieldByName("TSK_COMPLETEDATE")->setValue(QDate(2026, 5, 10));
    frame->PostPendingEdit();
    // The rule message comes first, followed by a separate error saying the operation was aborted.
    // The edit is cancelled, so the stored completion date stays NULL.
    EXPECT_EQ(messages.texts(), (QStringList{"Completion date cannot be earlier than existing timesheet information!",
                                             "Operation aborted"}));
    EXPECT_EQ(messages.shown.value(1).kind, "error");
    EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
    EXPECT_TRUE(column(t, "TSK_COMPLETEDATE").isNull());
}

TEST_P(TaskFrameTest, MailButtonsOpenTheMembersAddress)
{
    selectProject(true);
    const struct
    {
        QVariant person;
        QStringList opened;
    } cases[] = {
        {bob, {"mailto:bob@example.org"}},
        {carl, {"mailto:"}},
        {QVariant(), {}},
    };
    for (const auto &c : cases) {
        const int t = task(partId, {{}, c.person});
        // The issuer is set to the same person as the assignee, so both mail buttons are checked
        // against one expected list.
        sql().execute("update TASKS set TSK_ISSUEDPERSONID = :P where TSK_ID = :T", {c.person, t});
        show(t);
        for (QToolButton *b : {frame->btnMailResponsible, frame->btnMailIssued}) {
            shell.opened.clear();
            b->click();
            QStringList opened;
            for (const QUrl &u : shell.opened)
                opened << u.toString();
            // A person with an address opens a mailto link to it, a person without one opens a
            // bare mailto, and no person opens nothing.
            EXPECT_EQ(opened, c.opened) << b->objectName().toStdString() << " " << c.person.toInt();
        }
    }
}

TEST_P(TaskFrameTest, AManagerClearsAListWithDeleteAndKeysReachEveryRow)
{
    selectProject(true);
    const int t = task(partId, {bug, bob});
    show(t);
    frame->cmbType->setFocus();
    // Delete on a list clears the field to NULL and leaves the combo with no current item.
    typeKey(Qt::Key_Delete);
    EXPECT_TRUE(column(t, "TSK_TYPEID").isNull());
    EXPECT_EQ(frame->cmbType->currentIndex(), -1);

    // Choosing from a list writes at once to the record; it is saved on leaving.
    frame->cmbAssignTo->setFocus();
    // Down picks the next member after the current assignee and writes it to the record before any
    // save.
    typeKey(Qt::Key_Down);
    EXPECT_EQ(dm.Task->fieldByName("TSK_CURASSIGNID")->asInteger(), carl);
    leaveFrame();
    EXPECT_EQ(column(t, "TSK_CURASSIGNID").toInt(), carl);

    // Tab walks the rows in order.
    frame->edDescription->setFocus();
    // Tab must visit the rows in order, ending at the slider.
    QWidget *order[] = {frame->cmbAssignTo, frame->dpEstimateDate, frame->cmbIssuedBy, frame->dpIssuedDate,
                        frame->edHours, frame->edComplete, frame->chkApprove, frame->cmbType, frame->progComplete};
    for (QWidget *w : order) {
        typeKey(Qt::Key_Tab);
        EXPECT_TRUE(focused(w)) << w->objectName().toStdString();
    }
    // Each label's accelerator reaches its control.
    const struct
    {
        Qt::Key key;
        QWidget *target;
    } accelerators[] = {{Qt::Key_A, frame->cmbAssignTo}, {Qt::Key_D, frame->dpEstimateDate},
                        {Qt::Key_B, frame->cmbIssuedBy}, {Qt::Key_U, frame->dpIssuedDate},
                        {Qt::Key_E, frame->edHours},     {Qt::Key_L, frame->edComplete},
                        {Qt::Key_Y, frame->cmbType}};
    for (const auto &a : accelerators) {
        // Focus starts outside each time, so every accelerator must move the focus into the frame.
        outside->setFocus();
        QTest::keyClick(&window, a.key, Qt::AltModifier);
        EXPECT_TRUE(focused(a.target)) << a.target->objectName().toStdString();
    }
}

TEST_P(TaskFrameTest, EditNotesShowsTheNotesPageAndSavesRtf)
{
    selectProject(true);
    const int t = task(partId);
    show(t);
    EXPECT_FALSE(frame->notesPageActive());
    // EditNotes switches to the notes page and puts the focus in the editor.
    frame->EditNotes();
    EXPECT_TRUE(frame->notesPageActive());
    EXPECT_TRUE(focused(frame->Editor));
    typeKeys("Ask Bob");
    leaveFrame();
    // The typed text is saved as RTF when the focus leaves. Showing the task again brings the
    // notes page and the text back.
    EXPECT_TRUE(column(t, "TSK_NOTES").toByteArray().startsWith("{\\rtf"));
    show(t);
    EXPECT_TRUE(frame->PageControl->isTabVisible(frame->PageControl->indexOf(frame->tsNotes)));
    EXPECT_EQ(frame->Editor->toPlainText(), "Ask Bob");
}

TEST_P(TaskFrameTest, AMemberDeletedByAnotherConsoleCannotBeChosen)
{
    selectProject(true);
    const int t = task(partId, {bug, me});
    show(t);
    // The member is deleted through the database while the frame still lists it.
    db().exec("delete from PERSONS where PRN_ID = :P", {carl}); // another console
    frame->cmbAssignTo->setFocus();
    frame->cmbAssignTo->setCurrentIndex(frame->cmbAssignTo->findText("CARL"));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
    // choice would emit it.
    emit frame->cmbAssignTo->activated(frame->cmbAssignTo->currentIndex());
    // Choosing the deleted member draws the message and re-reads the list without that member. The
    // assignee shown and stored stays `me`.
    EXPECT_EQ(messages.last(), "This member was deleted by another user meanwhile; the list has been read again.");
    EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
    EXPECT_EQ(frame->cmbAssignTo->currentText(), "ANNA");
    EXPECT_EQ(frame->cmbAssignTo->findText("CARL"), -1);
    EXPECT_EQ(column(t, "TSK_CURASSIGNID").toInt(), me);
}

VELMORA_INSTANTIATE_ENGINES(TaskFrameTest);

} // namespace
