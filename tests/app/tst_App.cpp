// The console as a user meets it: the real main window with its real panes,
// the review windows made as at start, logging in through the login dialog.
#include "TreeFixture.h"

#include "rtf/Rtf.h"
#include "ui/main/MainPanes.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/NotesToolBar.h"
#include "ui/review/AssigmentsForm.h"
#include "ui/review/ApprovingForm.h"
#include "ui/task/AttachmentsPanel.h"
#include "ui/task/TaskFrame.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"
#include "ui/widgets/DbRichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Drives the whole main window over the TreeTest fixture's database. It uses projects Website and
// Intranet, both managed by the fixture's user me, tasks under them, and two hours that BOB booked
// today.
class AppTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        // The base may have skipped the test or failed to set up; then nothing here runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // As at start: the review windows belong to the main window, hidden.
        form->setReviewWindows(new TfrmAssiments(&dm, form.get()), new TfrmApprove(&dm, form.get()));
        form->setNodePanes(form->pnlRight);
        bob = person("BOB");
        projectId = manage(project("Website"), me);
        otherProject = manage(project("Intranet"), me);
        partId = part(group(projectId, "Build"), "Pages");
        mine = task(partId, "Write the home page", {{}, bob, {}, QDate::currentDate().addDays(7)});
        theirs = task(partId, "Draw the logo", {{}, me});
        elsewhere = task(part(group(otherProject, "Ops"), "Servers"), "Renew certificates", {{}, bob});
        // Two hours for BOB today on his task. The first test's totals (two rows, 4.5 hours) and
        // fillBobsDay's 22 hours start from these.
        insert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, 2, :P, "
               "'outline')",
               {mine, QDate::currentDate(), bob}, "HOR_ID");
        form->resize(1000, 700);
    }

    // Shows the window, whose first showing opens the login dialog, and logs in.
    void start(const QString &userName)
    {
        // The step is queued before show, because the first showing opens the login dialog, which
        // runs it; the name box is cleared before the name is typed.
        dialogs.steps << [userName](QDialog &dialog) {
            dialog.findChild<QComboBox *>("cmbConnects")->setCurrentIndex(0);
            auto *name = dialog.findChild<QLineEdit *>("edName");
            name->clear();
            QTest::keyClicks(name, userName);
            dialog.findChild<QPushButton *>("btnOk")->click();
            return dialog.result();
        };
        form->show();
        QApplication::setActiveWindow(form.get());
        settle();
        // On failure this prints the messages shown, such as a login error.
        ASSERT_TRUE(dm.IsConnected()) << messages.texts().join('\n').toStdString();
        // The expected user is the typed name in upper case.
        ASSERT_EQ(dm.User(), userName.toUpper());
    }
    // Picks a project from the list with the keyboard, as a user would.
    void pickProject(const QString &name)
    {
        // The project list is searched by its shown text.
        const int index = form->cmbProjects->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        form->cmbProjects->setFocus();
        form->cmbProjects->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so it
        // is emitted here to run the window's project switch as a real pick does.
        emit form->cmbProjects->activated(index);
        settle();
    }
    void click(int kind, int id)
    {
        // The tree takes the focus first, as a user's click would give it.
        tree()->setFocus();
        QTreeWidgetItem *n = node(kind, id);
        ASSERT_NE(n, nullptr);
        tree()->showAndSelect(n);
        settle();
    }
    static void keys(const QString &text)
    {
        // Each character goes as a key click to whatever holds the focus; the strings typed here
        // are plain ASCII.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        QApplication::processEvents();
    }
    // Runs a command as its shortcut or button would: its rule is asked first.
    void run(QAction *command)
    {
        // The actions are updated first, so isEnabled reflects the current state as it does after
        // the window falls idle.
        form->UpdateActions();
        ASSERT_TRUE(command->isEnabled()) << command->objectName().toStdString();
        command->trigger();
        QApplication::processEvents();
    }
    TfraTaskControl *frame() const { return form->pnlRight->TaskControl; }
    NotesToolBar *notesBar() const { return form->pnlRight->toolNotes; }
    DbGrid *grid() const { return form->pnlRight->grdTimesheet; }
    // The shown text of a grid cell; the tests read the note from column 3 and the person from
    // column 2.
    QString cell(int row, int col) const { return grid()->model()->index(row, col).data().toString(); }
    QStringList listed() const
    {
        QStringList out;
        // Names in the attachment list, in list order.
        for (int i = 0; i < frame()->AttachView->count(); ++i)
            out << frame()->AttachView->item(i)->text();
        return out;
    }

    ScriptedFileDialogs files;
    ScriptedShell shell;
    int bob = 0, projectId = 0, otherProject = 0, partId = 0, mine = 0, theirs = 0, elsewhere = 0;
};

TEST_P(AppTest, AMemberSeesTheTaskAndBooksHoursWithTheKeyboard)
{
    start("bob");
    pickProject("Website");
    ASSERT_NE(node(ProjectTree::Task, mine), nullptr);
    click(ProjectTree::Task, mine);

    EXPECT_EQ(frame()->edDescription->text(), "Write the home page");
    EXPECT_TRUE(frame()->edDescription->isReadOnly()) << "a member changes the percentage only";
    EXPECT_EQ(frame()->PageControl->currentWidget(), frame()->tsTask);
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    // The entry booked in SetUp is the grid's only row.
    EXPECT_EQ(cell(0, 3), "outline");
    EXPECT_FALSE(notesBar()->isVisible());

    // Insert, hours, past the Person column, a note, Enter twice: stored.
    grid()->setFocus();
    key(Qt::Key_Insert);
    key(Qt::Key_Tab);
    keys("2.5");
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    keys("layout");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(value("select HOR_TIME from HOURS where HOR_TASKID = :T and HOR_NOTE = 'layout'", {mine}).toDouble(), 2.5);
    EXPECT_EQ(count("select count(*) from HOURS where HOR_PERSONID = :P and HOR_DATE = :D", {bob, QDate::currentDate()}),
              2);
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    // The 2 hours from SetUp plus the 2.5 typed make 4.5 for today.
    EXPECT_EQ(dm.HoursToday(), 4.5);

    // The part lists both entries read-only; the task frame lets go of the task.
    click(ProjectTree::Part, partId);
    // A part is not a task, so the current task id drops to 0 and the timesheet navigator is
    // disabled.
    EXPECT_EQ(form->CurrentTaskID, 0);
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    EXPECT_FALSE(form->navTimesheet->isEnabled());
    EXPECT_FALSE(frame()->PageControl->isTabVisible(frame()->PageControl->indexOf(frame()->tsTask)));
}

TEST_P(AppTest, RenamesGoBothWaysBetweenTheTreeAndTheDetails)
{
    start("anna");
    pickProject("Website");
    click(ProjectTree::Task, theirs);
    EXPECT_EQ(frame()->edDescription->text(), "Draw the logo");

    // F2 in the tree: the description box follows.
    tree()->setFocus();
    key(Qt::Key_F2);
    // The fixture's typeAndConfirm edits the node text that F2 opened.
    typeAndConfirm("Draw the new logo");
    EXPECT_EQ(frame()->edDescription->text(), "Draw the new logo");

    // Typed in the details: the node follows and the task is stored on Enter.
    frame()->edDescription->setFocus();
    frame()->edDescription->selectAll();
    keys("Logo, final");
    // Return stores the task, and the new text reaches both the tree node and the table.
    key(Qt::Key_Return);
    EXPECT_EQ(node(ProjectTree::Task, theirs)->text(0), "Logo, final");
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {theirs}).toString(), "Logo, final");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(AppTest, AFileAttachedIsListedOnTheTaskItsGroupAndRemoved)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Mock-up.png");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are not an image; only the file's name and content are stored.
        f.write("not really an image");
    }
    start("anna");
    pickProject("Website");
    click(ProjectTree::Task, theirs);
    EXPECT_FALSE(frame()->PageControl->isTabVisible(frame()->PageControl->indexOf(frame()->tsAttachments)));

    // The scripted file dialog answers with the temporary file and records its caption.
    files.answers << file;
    run(form->cmdAttach);
    EXPECT_EQ(files.captions, QStringList{"Attach file"});
    EXPECT_EQ(listed(), QStringList{"Mock-up.png"});
    // Attaching switches the page control to the attachments page.
    EXPECT_EQ(frame()->PageControl->currentWidget(), frame()->tsAttachments);
    EXPECT_EQ(count("select count(*) from ATTACHMENTS where ATM_TASKID = :T", {theirs}), 1);
    frame()->AttachView->setFocus();
    key(Qt::Key_F1);
    EXPECT_EQ(help.contexts, QList<int>{100}) << "the task details' help, which leads to the attachments";

    // The group lists it too; the other task has none and no page for them.
    click(ProjectTree::Group, ProjectTree::idOf(node(ProjectTree::Task, theirs)->parent()->parent()));
    EXPECT_EQ(listed(), QStringList{"Mock-up.png"});
    click(ProjectTree::Task, mine);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(frame()->PageControl->isTabVisible(frame()->PageControl->indexOf(frame()->tsAttachments)));
    // Actions are updated, so cmdDetach is judged with no attachment selected.
    form->UpdateActions();
    EXPECT_FALSE(form->cmdDetach->isEnabled()) << "nothing selected to remove";

    // Back on the task, from a part: its details first, the files one tab away.
    click(ProjectTree::Part, partId);
    EXPECT_EQ(listed(), QStringList{"Mock-up.png"});
    click(ProjectTree::Task, theirs);
    // Coming from a part, the task opens on its details page even though it has files.
    EXPECT_EQ(frame()->PageControl->currentWidget(), frame()->tsTask);

    // The entry selected on the page, removed after Yes.
    frame()->PageControl->setCurrentWidget(frame()->tsAttachments);
    frame()->AttachView->setCurrentRow(0);
    // The answer Yes for the delete question.
    messages.answers << true;
    run(form->cmdDetach);
    EXPECT_EQ(messages.texts(), QStringList{"Delete the attachment \"Mock-up.png\"?"});
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(count("select count(*) from ATTACHMENTS where ATM_TASKID = :T", {theirs}), 0);
}

TEST_P(AppTest, NotesFormattedWithTheToolbarAreStoredAsRtf)
{
    start("anna");
    pickProject("Website");
    click(ProjectTree::Task, theirs);
    // A task without notes hides the notes page until it is asked for.
    EXPECT_FALSE(frame()->PageControl->isTabVisible(frame()->PageControl->indexOf(frame()->tsNotes)));

    // Ctrl+O: the notes page of a task without notes, ready for typing, with its toolbar.
    key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(frame()->notesPageActive());
    EXPECT_TRUE(notesBar()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(frame()->Editor));
    keys("Colours agreed");
    frame()->Editor->selectAll();
    // Bold applies to the whole selection made just before.
    QTest::mouseClick(notesBar()->btnBold, Qt::LeftButton);
    EXPECT_TRUE(notesBar()->btnBold->isChecked());

    // The size box takes the focus (the notes are saved on leaving the frame):
    // the selection stays and gets the size typed.
    notesBar()->edSize->setFocus();
    notesBar()->edSize->selectAll();
    keys("14");
    // Tab leaves the size box and applies 14 to the editor's selection.
    key(Qt::Key_Tab);
    EXPECT_TRUE(frame()->Editor->textCursor().hasSelection());
    frame()->Editor->setFocus();

    // Leaving for the Task page stores the notes and hides the toolbar.
    frame()->PageControl->setCurrentWidget(frame()->tsTask);
    frame()->edDescription->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(notesBar()->isVisible());
    // Moving to another task posts the task record, so the notes can be read from the table.
    click(ProjectTree::Task, mine);
    const QByteArray stored = value("select TSK_NOTES from TASKS where TSK_ID = :T", {theirs}).toByteArray();
    EXPECT_TRUE(stored.startsWith("{\\rtf1")) << stored.constData();
    EXPECT_TRUE(stored.contains("\\b")) << stored.constData();
    EXPECT_TRUE(stored.contains("Colours agreed")) << stored.constData();

    // Back on it: the notes page is there and shows the bold text.
    click(ProjectTree::Task, theirs);
    frame()->PageControl->setCurrentWidget(frame()->tsNotes);
    EXPECT_TRUE(notesBar()->isVisible());
    EXPECT_EQ(frame()->Editor->toPlainText(), "Colours agreed");
    QTextCursor at = frame()->Editor->textCursor();
    at.setPosition(3);
    // Position 3 lies inside the text, so it carries the format the whole selection got.
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(at.charFormat().fontPointSize(), 14);

    // Ctrl+V belongs to quick approve while a manager may approve.
    QApplication::clipboard()->setText("pasted");
    key(Qt::Key_V, Qt::ControlModifier);
    auto *approve = form->findChild<TfrmApprove *>();
    ASSERT_NE(approve, nullptr);
    EXPECT_TRUE(approve->isVisible());
    EXPECT_FALSE(frame()->Editor->toPlainText().contains("pasted"));
    approve->close();
    // Closing the approve window gives activation back to the main window for the keys that
    // follow.
    QApplication::setActiveWindow(form.get());

    // Without a task the toolbar changes nothing and leaves no record editing.
    click(ProjectTree::Part, partId);
    notesBar()->btnBold->click();
    EXPECT_FALSE(dm.Task->isEditing());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(AppTest, AMemberCannotFormatNotesTheyMayNotChange)
{
    // The notes are written straight into the table before login, so the editor loads them.
    sql().execute("update TASKS set TSK_NOTES = :N where TSK_ID = :T", {QByteArray("{\\rtf1 plain}"), mine});
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);
    frame()->PageControl->setCurrentWidget(frame()->tsNotes);
    ASSERT_TRUE(notesBar()->isVisible());
    frame()->Editor->selectAll();
    // BOB may not change these notes, so bold must leave the record out of editing.
    notesBar()->btnBold->click();
    EXPECT_FALSE(dm.Task->isEditing());
    click(ProjectTree::Task, mine);
    // The stored bytes are the ones set above, untouched.
    EXPECT_EQ(value("select TSK_NOTES from TASKS where TSK_ID = :T", {mine}).toByteArray(), "{\\rtf1 plain}");
}

TEST_P(AppTest, CtrlZInTheTreeLeavesTheStoredNotesAlone)
{
    const QByteArray notes = "{\\rtf1\\ansi Colours agreed with the client}";
    sql().execute("update TASKS set TSK_NOTES = :N where TSK_ID = :T", {notes, theirs});
    start("anna");
    pickProject("Website");
    click(ProjectTree::Task, theirs);
    ASSERT_EQ(frame()->Editor->toPlainText().toStdString(), "Colours agreed with the client");

    tree()->setFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame()->Editor->toPlainText().toStdString(), "Colours agreed with the client");
    // Undo in the tree must not reach the editor or start an edit.
    EXPECT_FALSE(dm.Task->isEditing());
    click(ProjectTree::Task, mine);
    EXPECT_EQ(value("select TSK_NOTES from TASKS where TSK_ID = :T", {theirs}).toByteArray().toStdString(), notes.toStdString());

    // In the notes, Ctrl+Z takes back what was typed there, and no more.
    click(ProjectTree::Task, theirs);
    frame()->PageControl->setCurrentWidget(frame()->tsNotes);
    frame()->Editor->setFocus();
    frame()->Editor->moveCursor(QTextCursor::End);
    keys(" twice");
    ASSERT_EQ(frame()->Editor->toPlainText().toStdString(), "Colours agreed with the client twice");
    // Ten presses are more than the typing needs: undo must stop at the loaded text, since
    // DbRichEdit::reload loads with undo turned off.
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame()->Editor->toPlainText().toStdString(), "Colours agreed with the client");
    click(ProjectTree::Task, mine);
    QTextDocument stored;
    // Compared as plain text after reading, since the stored bytes may come from Rtf::write rather
    // than the ones set before login.
    Rtf::read(value("select TSK_NOTES from TASKS where TSK_ID = :T", {theirs}).toByteArray(), &stored);
    EXPECT_EQ(stored.toPlainText().toStdString(), "Colours agreed with the client");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(AppTest, LocateInTheAssignmentsWindowSelectsTheTaskInItsProject)
{
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);

    // Opens the assignments window, which lists BOB's tasks across projects, including the
    // Intranet one.
    run(form->cmdAssigments);
    auto *assignments = form->findChild<TfrmAssiments *>();
    ASSERT_NE(assignments, nullptr);
    ASSERT_TRUE(assignments->isVisible());
    QTreeWidget *list = assignments->lvAssigments;
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(ReviewList::ColTask) == "Renew certificates")
            row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    list->setCurrentItem(row);
    // Locate switches the project list to the task's project and selects the task in the tree.
    QTest::mouseClick(assignments->btnLocate, Qt::LeftButton);
    settle();

    EXPECT_EQ(form->cmbProjects->currentText(), "Intranet");
    ASSERT_NE(tree()->selectedNode(), nullptr);
    EXPECT_EQ(ProjectTree::idOf(tree()->selectedNode()), elsewhere);
    EXPECT_EQ(form->CurrentTaskID, elsewhere);
    EXPECT_EQ(frame()->edDescription->text(), "Renew certificates");

    // Ticking it done and applying shows the new percentage in the details.
    list->setCurrentItem(row);
    list->setFocus();
    // Space ticks the row done; Apply asks a question, answered Yes.
    QTest::keyClick(list, Qt::Key_Space);
    messages.answers << true;
    QTest::mouseClick(assignments->btnApply, Qt::LeftButton);
    settle();
    EXPECT_EQ(value("select TSK_COMPLETE from TASKS where TSK_ID = :T", {elsewhere}).toInt(), 100);
    // The details pane shows the new percentage without selecting the task again.
    EXPECT_EQ(frame()->edComplete->text(), "100");
    assignments->close();
}

// Instantiates the parameterised tests for each engine; engine() tells the runs apart, as the
// PostgreSQL-only test below uses.
VELMORA_INSTANTIATE_ENGINES(AppTest);

// What the panes show while the view changes under a row still being typed.
class AppViewTest : public AppTest
{
protected:
    // A row typed with the keyboard and left unsaved, its note still in the cell editor.
    void typeRow(const QString &hours, const QString &note)
    {
        grid()->setFocus();
        // Same keys as the first test but without Return, so the row stays in Insert with its note
        // in the cell editor.
        key(Qt::Key_Insert);
        key(Qt::Key_Tab);
        keys(hours);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        keys(note);
        ASSERT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);
    }
    int booked(const QString &note) { return count("select count(*) from HOURS where HOR_NOTE = :N", {note}); }
    // Fills today for BOB up to 22 hours, so the next 5 are refused.
    void fillBobsDay() { bookToday(elsewhere, bob, 20); }
    void bookToday(int taskId, int personId, double hours)
    {
        insert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, :H, :P, 'x')",
               {taskId, QDate::currentDate(), hours, personId}, "HOR_ID");
    }
    static ScriptedDialogs::Step loginAs(const QString &userName)
    {
        // Unlike the step in start, this one types into the name box without clearing it first.
        return [userName](QDialog &dialog) {
            dialog.findChild<QComboBox *>("cmbConnects")->setCurrentIndex(0);
            QTest::keyClicks(dialog.findChild<QLineEdit *>("edName"), userName);
            dialog.findChild<QPushButton *>("btnOk")->click();
            return dialog.result();
        };
    }
    // The daily limit refused the row, and said so.
    bool refused() const { return messages.texts().join('\n').contains("24 hours"); }
    // The status bar label with today's total.
    QString hoursToday() const { return form->findChild<QLabel *>("statHours")->text(); }
    int selectedTask() const { return ProjectTree::idOf(tree()->selectedNode()); }
};

TEST_P(AppViewTest, ATypedRowIsSavedBeforeConnectAndBeforeClosing)
{
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);

    typeRow("1.5", "before connect");
    // Earlier dialogs are cleared, so the check sees only what this connect opens.
    dialogs.shown.clear();
    dialogs.steps << loginAs("bob");
    run(form->cmdConnect);
    // The row typed in the grid was posted before the login dialog opened.
    EXPECT_EQ(booked("before connect"), 1) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.shown, QStringList{"frmLogin"});
    ASSERT_TRUE(dm.IsConnected());

    pickProject("Website");
    click(ProjectTree::Task, mine);
    typeRow("0.5", "before closing");
    // Yes to the exit question; closing posts the typed row first.
    messages.answers << true;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(booked("before closing"), 1);
    EXPECT_EQ(messages.texts(), QStringList{"Logout from database and exit?"});
}

TEST_P(AppViewTest, ARefusedRowStopsConnectAndClosingAndStaysForCorrection)
{
    fillBobsDay();
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);
    typeRow("5", "too much");

    dialogs.shown.clear();
    // Connect tries to post first; the limit refuses the row, so no login dialog opens.
    run(form->cmdConnect);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no login while the row waits";
    EXPECT_TRUE(refused());
    EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);
    EXPECT_EQ(form->CurrentTaskID, mine);

    messages.clear();
    messages.answers << true;
    // close returns false: the refusal keeps the window open and the row in Insert.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.shown.value(0).text, "Logout from database and exit?");
    EXPECT_TRUE(refused());
    EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);
    EXPECT_EQ(frame()->edDescription->text(), "Write the home page");

    // Given up with Escape, nothing holds the console.
    grid()->setFocus();
    // Escape gives up the pending row, so closing has nothing left to post.
    key(Qt::Key_Escape);
    messages.answers << true;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(booked("too much"), 0);
}

TEST_P(AppViewTest, AfterALostConnectionConnectAsksBeforeDroppingATypedRow)
{
    // Only a PostgreSQL run has a server connection that can be ended.
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "only a server connection is lost";
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);
    typeRow("1", "typed before the loss");
    // pg_backend_pid names the server process to end; after pg_terminate_backend, dm's connection
    // is expected to die.
    const int pid = value("select pg_backend_pid()").toInt();
    db().exec("select pg_terminate_backend(:P)", {pid});
    // Waits at most 50 times 100 ms, five seconds, for the connection to report itself dead.
    for (int i = 0; i < 50 && dm.connection()->checkAlive(); ++i)
        QTest::qWait(100);
    // Lets the window notice the loss before connect is tried.
    form->CheckConnection();
    ASSERT_TRUE(dm.connection()->isLost());

    // No: the row stays on the screen and nothing else happens.
    messages.clear();
    dialogs.shown.clear();
    messages.answers << false;
    form->cmdConnect->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "question");
    // The one question says the row cannot be saved; No keeps everything as it was.
    EXPECT_TRUE(messages.last().contains("cannot be saved")) << messages.last().toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);

    // Yes: the row is dropped and the login follows.
    messages.clear();
    messages.answers << true;
    dialogs.steps << loginAs("bob");
    form->cmdConnect->trigger();
    EXPECT_EQ(dialogs.shown, QStringList{"frmLogin"});
    ASSERT_TRUE(dm.IsConnected());
    // Yes dropped the row, so the new session finds nothing booked.
    EXPECT_EQ(booked("typed before the loss"), 0);
}

TEST_P(AppViewTest, AfterARefusedRowTheTreeKeepsTheTaskThePanesShow)
{
    fillBobsDay();
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);
    typeRow("5", "too much");

    // Clicking another task must post the row first; refused, the selection stays on the task the
    // grid shows.
    click(ProjectTree::Task, theirs);
    EXPECT_TRUE(refused());
    EXPECT_EQ(selectedTask(), mine) << "the tree must not point at another task than the grid";
    EXPECT_EQ(form->CurrentTaskID, mine);
    EXPECT_EQ(frame()->edDescription->text(), "Write the home page");
    EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);

    // Another project: the list stays on this one too.
    messages.clear();
    // Switching project also needs the row posted, so the refusal keeps the list on Website.
    pickProject("Intranet");
    EXPECT_TRUE(refused());
    EXPECT_EQ(form->cmbProjects->currentText(), "Website");
    EXPECT_EQ(selectedTask(), mine);
    EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);

    // Room made elsewhere, Enter books it on the task it was typed for.
    sql().execute("delete from HOURS where HOR_TASKID = :T", {elsewhere});
    grid()->setFocus();
    key(Qt::Key_Return);
    // With nothing pending, the click now moves freely to the other task.
    click(ProjectTree::Task, theirs);
    EXPECT_EQ(count("select count(*) from HOURS where HOR_NOTE = 'too much' and HOR_TASKID = :T", {mine}), 1)
        << messages.texts().join('\n').toStdString();
    EXPECT_EQ(selectedTask(), theirs);
    EXPECT_EQ(frame()->edDescription->text(), "Draw the logo");
}

TEST_P(AppViewTest, LocateReadsTheProjectListAgainForAProjectAddedElsewhere)
{
    start("bob");
    pickProject("Website");
    click(ProjectTree::Task, mine);
    // Another console adds a project with a task for BOB.
    const int added = project("Mobile app");
    // Added after login, so the project list read at start lacks it.
    const int fresh = task(part(group(added, "Screens"), "Login"), "Draw the login screen", {{}, bob});

    run(form->cmdAssigments);
    auto *assignments = form->findChild<TfrmAssiments *>();
    ASSERT_NE(assignments, nullptr);
    QTreeWidget *list = assignments->lvAssigments;
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(ReviewList::ColTask) == "Draw the login screen")
            row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    list->setCurrentItem(row);
    QTest::mouseClick(assignments->btnLocate, Qt::LeftButton);
    settle();

    EXPECT_EQ(form->cmbProjects->currentText(), "Mobile app");
    EXPECT_EQ(form->CurrentProjectID, added);
    // Website, Intranet and the new project: the list was read again for Locate.
    EXPECT_EQ(form->cmbProjects->count(), 3);
    EXPECT_EQ(selectedTask(), fresh);
    EXPECT_EQ(form->CurrentTaskID, fresh);
    EXPECT_EQ(frame()->edDescription->text(), "Draw the login screen");
    assignments->close();
}

TEST_P(AppViewTest, ThePanesFollowAnotherOrADeletedProjectAndADeletedRowTheTotal)
{
    // One attachment on a Website task and one on the Intranet task, so the attachment list shows
    // which task the panes follow.
    insert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'plan.txt', :B)",
           {mine, QByteArray("plan")}, "ATM_ID");
    insert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'certs.txt', :B)",
           {elsewhere, QByteArray("certs")}, "ATM_ID");
    start("anna");
    pickProject("Website");
    click(ProjectTree::Task, mine);
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    ASSERT_EQ(listed(), QStringList{"plan.txt"});

    pickProject("Intranet");
    EXPECT_EQ(grid()->model()->rowCount(), 0) << "Website's entries under Intranet";
    EXPECT_TRUE(listed().isEmpty());
    // A project switch lets go of the current task.
    EXPECT_EQ(form->CurrentTaskID, 0);

    click(ProjectTree::Task, elsewhere);
    ASSERT_EQ(listed(), QStringList{"certs.txt"});
    messages.answers << true;
    // Deletes the current project after Yes; it leaves the list and takes its task's attachments
    // from the pane.
    run(form->cmdDeleteProject);
    ASSERT_EQ(form->cmbProjects->findText("Intranet"), -1) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(listed().isEmpty()) << "a deleted project's attachments";
    EXPECT_FALSE(frame()->PageControl->isTabVisible(frame()->PageControl->indexOf(frame()->tsTask)));

    // A deleted entry leaves today's total at once.
    bookToday(theirs, me, 3);
    pickProject("Website");
    click(ProjectTree::Task, theirs);
    // The 3 hours just booked are ANNA's only hours today.
    EXPECT_EQ(hoursToday(), "Total hours today: 3.0");
    // The newest entry is the last row, and its person column shows ANNA.
    const int row = grid()->model()->rowCount() - 1;
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(row, 0));
    ASSERT_EQ(cell(row, 2), "ANNA");
    form->UpdateActions(); // as falling idle does: Ctrl+Delete is the grid's now, not the tree's
    messages.answers << true;
    // Ctrl+Delete asks first; the queued Yes answers it.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T", {theirs}), 0);
    // The total drops at once, without another task being selected.
    EXPECT_EQ(hoursToday(), "Total hours today: 0.0");
}

VELMORA_INSTANTIATE_ENGINES(AppViewTest);

} // namespace
