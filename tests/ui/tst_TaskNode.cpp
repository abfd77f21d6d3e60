/*
 * Runs the main window with its real right-hand panes, logged in with one managed project chosen,
 * and checks what selecting task nodes does to the task frame, the timesheet grid, the notes
 * toolbar and the attachments. SetUp creates two tasks under one part, and only the second gets an
 * hours row. click() moves the focus to the tree before selecting, as the mouse does. The tests
 * check that pending task edits and open timesheet rows are saved or block the selection, and that
 * refresh and the attach, detach and notes actions work on the task shown.
 */
#include "TreeFixture.h"

#include "ui/main/MainPanes.h"
#include "ui/main/NotesToolBar.h"
#include "ui/task/AttachmentsPanel.h"
#include "ui/task/TaskFrame.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbRichEdit.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The real window with the real panes: what the user sees when selecting tasks.
class TaskNodeTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tree's nodes drive the panes of the window's right panel.
        form->setNodePanes(form->pnlRight);
        projectId = manage(project("P"), me);
        partId = part(group(projectId, "G"), "T");
        first = task(partId, "First task", {{}, me});
        second = task(partId, "Second task", {{}, me});
        // The second task gets one hours row dated today with the note 'theirs'; the first task
        // has none.
        insert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, 2, :P, 'theirs')",
               {second, QDate::currentDate(), me}, "HOR_ID");
        form->resize(900, 600);
        dialogs.steps << login(); // the first showing connects again
        form->show();
        QApplication::setActiveWindow(form.get());
        settle();
        // Every later step needs the connection that the scripted login makes on first showing.
        ASSERT_TRUE(dm.IsConnected());
        choose(projectId);
        settle();
    }
    TfraTaskControl *frame() const { return form->pnlRight->TaskControl; }
    DbGrid *grid() const { return form->pnlRight->grdTimesheet; }
    QToolButton *navButton(DbNavigator::Button b) const { return form->pnlRight->navTimesheet->button(b); }
    static void keys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k)
    {
        QTest::keyClick(QApplication::focusWidget(), k);
        // Events are processed after each key, so Return, Tab and Insert finish before the next
        // key arrives.
        QApplication::processEvents();
    }
    // Clicks a node, as the mouse does: the focus goes to the tree first.
    void click(int taskId)
    {
        tree()->setFocus();
        select(node(ProjectTree::Task, taskId));
    }

    bool pageShown(QWidget *page) const
    {
        return frame()->PageControl->isTabVisible(frame()->PageControl->indexOf(page));
    }

    ScriptedFileDialogs files;
    int projectId = 0, partId = 0, first = 0, second = 0;
};

TEST_P(TaskNodeTest, SelectingATaskShowsItAndItsHours)
{
    click(second);
    EXPECT_EQ(frame()->edDescription->text(), "Second task");
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    // Column 3 of the grid holds the hours note.
    EXPECT_EQ(grid()->model()->index(0, 3).data().toString(), "theirs");
    EXPECT_TRUE(form->pnlRight->navTimesheet->isEnabled());

    // The description typed in the frame renames the node.
    frame()->edDescription->setFocus();
    frame()->edDescription->selectAll();
    keys("Renamed");
    key(Qt::Key_Return);
    EXPECT_EQ(node(ProjectTree::Task, second)->text(0), "Renamed");
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {second}).toString(), "Renamed");

    // A change left pending is saved when the user clicks another node.
    frame()->edDescription->setFocus();
    frame()->edDescription->selectAll();
    keys("Renamed again");
    // Clicking another node saves the second task's pending description before the frame shows the
    // first task.
    click(first);
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {second}).toString(), "Renamed again");
    EXPECT_EQ(frame()->edDescription->text(), "First task");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(TaskNodeTest, AnOpenRowIsSavedForItsOwnTaskOrStopsTheSelection)
{
    click(first);
    grid()->setFocus();
    // Insert opens a row for the first task. Tabs move to the hours cell and then on to the notes
    // cell, and the click arrives while the notes editor is still open.
    key(Qt::Key_Insert);
    key(Qt::Key_Tab);
    keys("3");
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    keys("pending"); // the cell editor is still open
    click(second);
    // The row is saved for the task it was typed on, and the selection moves on.
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T and HOR_NOTE = 'pending'", {first}), 1);
    EXPECT_EQ(form->CurrentTaskID, second);
    EXPECT_EQ(grid()->model()->rowCount(), 1);

    // Without a note the row is refused: the panes stay, and the tree with them.
    navButton(DbNavigator::Insert)->click();
    grid()->model()->setData(grid()->model()->index(0, 1), "1");
    // A row without a note is refused. The tree, the current task, the frame and the row in Insert
    // state all stay on the second task.
    click(first);
    EXPECT_EQ(messages.texts(), QStringList{"Please fill in the entry's Notes."});
    EXPECT_EQ(ProjectTree::idOf(tree()->selectedNode()), second);
    EXPECT_EQ(form->CurrentTaskID, second);
    EXPECT_EQ(frame()->edDescription->text(), "Second task");
    EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);
    EXPECT_FALSE(form->EditFormsActionsUpdate()) << "members and types wait for the open row";

    // Corrected, it is saved for the task it was typed on with the next change of node.
    grid()->model()->setData(grid()->model()->index(0, 3), "corrected");
    messages.clear();
    click(first);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
    // The corrected row is saved for the second task, where it was typed, not for the node just
    // clicked.
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T and HOR_NOTE = 'corrected'", {second}), 1);
    EXPECT_EQ(form->CurrentTaskID, first);
    click(second);
    // The second task now lists its original row and the corrected one.
    EXPECT_EQ(grid()->model()->rowCount(), 2);
}

TEST_P(TaskNodeTest, EditTaskNotesOpensTheNotesPage)
{
    click(first);
    form->cmdNotes->trigger();
    EXPECT_TRUE(frame()->notesPageActive());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(frame()->Editor));
}

// Refresh first saves the pending description and then shows the stored text.
TEST_P(TaskNodeTest, RefreshWithAPendingTaskEditSavesItOrSaysWhyNot)
{
    click(second);
    frame()->edDescription->setFocus();
    frame()->edDescription->selectAll();
    keys("Before refresh");
    form->cmdRefresh->trigger();
    settle();
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {second}).toString(), "Before refresh");
    EXPECT_EQ(frame()->edDescription->text(), "Before refresh");

    // A change the rules refuse: its message, and the task as stored.
    frame()->edDescription->setFocus();
    dm.Task->edit();
    // An issue date of tomorrow is later than today's booking, so the rules refuse it.
    dm.Task->fieldByName("TSK_ISSUEDATE")->setValue(QDate::currentDate().addDays(1));
    form->cmdRefresh->trigger();
    settle();
    // Refresh shows the rule's message and cancels the edit, leaving the issue date the test
    // expects as stored.
    EXPECT_EQ(messages.texts().value(0), "Issued date cannot be later than existing timesheet information!");
    EXPECT_EQ(dm.Task->state(), Dataset::State::Browse);
    EXPECT_EQ(value("select TSK_ISSUEDATE from TASKS where TSK_ID = :T", {second}).toDate(),
              QDate::currentDate().addDays(-30));
}

TEST_P(TaskNodeTest, AttachingShowsThePageAndRemovingAsksFirst)
{
    click(first);
    EXPECT_FALSE(pageShown(frame()->tsAttachments)) << "a task without attachments";
    QTemporaryDir dir;
    const QString path = dir.filePath("spec sheet.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("contents");
    f.close();

    // The scripted file dialog answers with the new file's path.
    files.answers << path;
    tree()->setFocus();
    // Actions are updated with the tree focused before checking that Attach is available.
    form->UpdateActions();
    ASSERT_TRUE(form->cmdAttach->isEnabled());
    form->cmdAttach->trigger();
    EXPECT_EQ(count("select count(*) from ATTACHMENTS where ATM_TASKID = :T", {first}), 1);
    EXPECT_TRUE(pageShown(frame()->tsAttachments));
    // Attaching shows the attachments page, makes it current and selects the new entry by its file
    // name.
    EXPECT_EQ(frame()->PageControl->currentWidget(), frame()->tsAttachments);
    ASSERT_EQ(frame()->AttachView->count(), 1);
    EXPECT_EQ(frame()->AttachView->item(0)->text(), "spec sheet.txt");
    EXPECT_TRUE(form->pnlRight->attachmentSelected());

    // Another node without attachments hides the page; coming back shows it.
    click(second);
    EXPECT_FALSE(pageShown(frame()->tsAttachments));
    click(first);
    ASSERT_TRUE(pageShown(frame()->tsAttachments));

    // Selecting the row gives Detach a target.
    frame()->AttachView->setCurrentRow(0);
    // Only from the page that shows it: Ctrl+U on another page removes nothing unseen.
    frame()->PageControl->setCurrentWidget(frame()->tsTask);
    form->UpdateActions();
    EXPECT_FALSE(form->cmdDetach->isEnabled());
    form->cmdDetach->trigger();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    frame()->PageControl->setCurrentWidget(frame()->tsAttachments);
    // The first confirmation is declined and removes nothing; the second is accepted.
    messages.answers = {false, true};
    form->UpdateActions();
    EXPECT_TRUE(form->cmdDetach->isEnabled());
    form->cmdDetach->trigger();
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 1);
    form->cmdDetach->trigger();
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);
    // The confirmation quotes the attachment's file name.
    EXPECT_EQ(messages.texts().value(0), "Delete the attachment \"spec sheet.txt\"?");
}

TEST_P(TaskNodeTest, TheNotesToolbarFormatsTheNotesOfTheShownTask)
{
    click(first);
    form->cmdNotes->trigger();
    auto *toolbar = form->pnlRight->toolNotes;
    EXPECT_FALSE(toolbar->isHidden());
    keys("Call Bob");
    frame()->Editor->selectAll();
    toolbar->btnBold->click();
    // Bold formatting on selected notes puts the task into Edit.
    EXPECT_EQ(dm.Task->state(), Dataset::State::Edit);
    click(second);
    const QByteArray rtf = value("select TSK_NOTES from TASKS where TSK_ID = :T", {first}).toByteArray();
    // Clicking the second task saves the first task's notes as RTF containing the bold control
    // word and the typed text.
    EXPECT_TRUE(rtf.contains("\\b")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("Call Bob"));
    EXPECT_TRUE(toolbar->isHidden()) << "a task without notes shows no notes page and no toolbar";

    // Showing the task page hides the toolbar; the notes page brings it back.
    click(first);
    // The toolbar is shown only while the notes page is current.
    frame()->PageControl->setCurrentWidget(frame()->tsNotes);
    EXPECT_FALSE(toolbar->isHidden());
    frame()->PageControl->setCurrentWidget(frame()->tsTask);
    EXPECT_TRUE(toolbar->isHidden());
}

VELMORA_INSTANTIATE_ENGINES(TaskNodeTest);

} // namespace
