/*
 * Drives the main window's review and editor commands against a test database, covering window
 * visibility, modal editors, Locate and Apply in the assignments window, and F1 help. The fixture
 * creates the data module and the main form, builds both review windows with the form as their
 * second argument, and hands them to the form. connectAs stores one connection named Team, queues
 * a login step for the given user and runs the connect command. run refreshes action states and
 * then triggers an action looked up by object name. Tests that use the review commands call
 * connectAs first; the first test shows cmdAssigments doing nothing before a connection.
 */
#include "ui/UiFixture.h"

#include "data/MainDM.h"
#include "ui/main/MainForm.h"
#include "ui/review/ApprovingForm.h"
#include "ui/review/AssigmentsForm.h"

#include "platform/QtHelp.h"

#include <QAction>
#include <QComboBox>
#include <QFile>

namespace {

// The main window's commands for the review windows and the editors, with the
// windows made as the program makes them at start.
class ReviewCommandsTest : public UiTest
{
protected:
    // The form is given its data module before the windows are built with that module. The review
    // windows are created once here and reused by every test, and the first test finds
    // frmAssiments with findChild on the form, so they sit in its child tree.
    ReviewCommandsTest()
    {
        form.setDataModule(&dm);
        frmAssiments = new TfrmAssiments(&dm, &form);
        frmApprove = new TfrmApprove(&dm, &form);
        form.setReviewWindows(frmAssiments, frmApprove);
    }
    // ASSERT_TRUE returns only from this helper, so if connecting fails the calling test goes on
    // and its later checks fail too; the failure text joins every message the program showed.
    // Clearing dialogs.shown afterwards means the tests see only the dialogs opened after the
    // login.
    void connectAs(const QString &user)
    {
        storeConnections({"Team=" + db.connectionString()});
        dialogs.steps << login(user, "Team");
        form.cmdConnectExecute();
        ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
        dialogs.shown.clear();
    }
    // UpdateActions runs first so each action's enabled state matches the current connection,
    // because a disabled QAction ignores trigger(). A misspelt command name makes findChild return
    // nullptr.
    void run(const char *command)
    {
        form.UpdateActions();
        form.findChild<QAction *>(command)->trigger();
    }

    // Declared before form, so it is constructed first and destroyed last; the form is given its
    // address in the constructor.
    TdmMain dm;
    TfrmMain form;
    // Raw pointers to windows created with form as their second constructor argument; nothing in
    // this fixture deletes them.
    TfrmAssiments *frmAssiments;
    TfrmApprove *frmApprove;
};

// Both windows start hidden and open only after a connection. While one is visible, connecting
// again shows no login dialog and closing the main form is refused without a question. Closing the
// window hides it but does not delete it.
TEST_F(ReviewCommandsTest, ReviewWindowsAreMadeHiddenShownByTheirCommandsAndOnlyHiddenWhenClosed)
{
    EXPECT_FALSE(frmAssiments->isVisible());
    EXPECT_FALSE(frmApprove->isVisible());
    run("cmdAssigments");
    EXPECT_FALSE(frmAssiments->isVisible()) << "not before a connection is open";

    connectAs("ANNA");
    form.show();
    // The same sequence runs for both commands, and SCOPED_TRACE names the command in any failure.
    for (auto [command, window] : {std::pair<const char *, QWidget *>{"cmdAssigments", frmAssiments},
                                   std::pair<const char *, QWidget *>{"cmdApprove", frmApprove}}) {
        SCOPED_TRACE(command);
        run(command);
        EXPECT_TRUE(window->isVisible());
        // While it is visible, connecting and closing only bring it forward.
        form.cmdConnectExecute();
        EXPECT_TRUE(dialogs.shown.isEmpty()) << "no login dialog";
        // close() returns false when the close is refused; together with the empty message list,
        // this shows the form refused without asking.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(messages.shown.isEmpty()) << "no question either";
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        // Without WA_DeleteOnClose, close only hides the window, so the pointer is still valid for
        // the findChild check after the loop.
        EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    }
    EXPECT_EQ(form.findChild<TfrmAssiments *>("frmAssiments"), frmAssiments) << "still there, hidden";
}

// The queued step runs while frmTypes is open and triggers cmdTypes again. Because shown still
// holds one entry, that second trigger opened no second copy. A trigger after the dialog has
// closed opens it again.
TEST_F(ReviewCommandsTest, EditorsOpenModallyAndTheTypesEditorOnlyOnce)
{
    connectAs("ANNA");
    run("cmdPeople");
    EXPECT_EQ(dialogs.shown, QStringList({"frmPeople"}));

    dialogs.shown.clear();
    dialogs.steps << [this](QDialog &dialog) {
        // Its shortcut again while it is open.
        run("cmdTypes");
        return dialog.result();
    };
    run("cmdTypes");
    EXPECT_EQ(dialogs.shown, QStringList({"frmTypes"}));
    run("cmdTypes");
    EXPECT_EQ(dialogs.shown, QStringList({"frmTypes", "frmTypes"})) << "open again once closed";
}

// Two projects each get one group, one part and one incomplete task assigned to ANNA, built by
// insert…select chains keyed on the project name. With Alpha selected, the assignments list still
// shows the Beta task. Locate switches the project combo to Beta and, once the tree settles, makes
// that task current. Ticking the row and pressing Apply sets TSK_COMPLETE to 100, keeps the same
// current task and shows no message.
TEST_F(ReviewCommandsTest, LocateFindsATaskOfAnotherProjectAndApplyRefreshesTheSelection)
{
    // Two projects of one task each, ANNA assigned to both.
    db.exec("insert into PERSONS (PRN_NAME) values ('ANNA')");
    for (const char *p : {"Alpha", "Beta"}) {
        db.exec("insert into PROJECTS (PRJ_NAME) values (:N)", {p});
        db.exec("insert into GROUPS (GRP_PROJECTID, GRP_NAME) select PRJ_ID, 'G' from PROJECTS where PRJ_NAME = :N", {p});
        db.exec("insert into PARTS (PRT_GROUPID, PRT_NAME) select GRP_ID, 'P' from GROUPS, PROJECTS "
                "where GRP_PROJECTID = PRJ_ID and PRJ_NAME = :N",
                {p});
        // TSK_COMPLETE starts at 0, so Apply's change to 100 can be seen.
        db.exec("insert into TASKS (TSK_PARTID, TSK_DESC, TSK_CURASSIGNID, TSK_COMPLETE) select PRT_ID, :D, PRN_ID, 0 "
                "from PARTS, GROUPS, PROJECTS, PERSONS where PRT_GROUPID = GRP_ID and GRP_PROJECTID = PRJ_ID "
                "and PRJ_NAME = :N and PRN_NAME = 'ANNA'",
                {QString(p) + " task", p});
    }
    const int betaTask = db.value("select TSK_ID from TASKS where TSK_DESC = 'Beta task'").toInt();
    connectAs("ANNA");
    form.show();
    form.cmbProjects->setCurrentIndex(form.cmbProjects->findText("Alpha"));
    run("cmdAssigments");
    QTreeWidget *list = frmAssiments->lvAssigments;
    // The row is found by its text in the task column, so the check does not depend on row order.
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(ReviewList::ColTask) == "Beta task")
            row = list->topLevelItem(i);
    ASSERT_TRUE(row);
    list->setCurrentItem(row);
    QTest::mouseClick(frmAssiments->btnLocate, Qt::LeftButton);
    EXPECT_EQ(form.cmbProjects->currentText(), "Beta");
    // The tree acts on a selection once it has settled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.CurrentTaskID == betaTask; }, 2000));

    // Apply rebinds the selected task, so its details show the new percentage.
    list->setCurrentItem(row);
    row->setCheckState(ReviewList::ColTick, Qt::Checked);
    QTest::mouseClick(frmAssiments->btnApply, Qt::LeftButton);
    EXPECT_EQ(db.value("select TSK_COMPLETE from TASKS where TSK_ID = :T", {betaTask}).toInt(), 100);
    EXPECT_EQ(form.CurrentTaskID, betaTask);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
}

// F1 is pressed in both review windows and in both modal editors. The help recorder must log one
// context per press, in press order. Each context must map to a page that differs from the page
// for -1 and that exists under :/help.
TEST_F(ReviewCommandsTest, F1InTheFourWindowsOpensTheirOwnPage)
{
    connectAs("ANNA");
    // Shows and activates the window, processes events so focus settles, and sends F1 to the
    // focused widget or to the window itself, then hides it. Returning Rejected lets the same
    // lambda act as a dialog step, so a modal editor finishes after the key.
    auto pressF1 = [&](QWidget &window) {
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(focus, Qt::Key_F1);
        window.hide();
        return QDialog::Rejected;
    };
    pressF1(*frmAssiments);
    pressF1(*frmApprove);
    // One step for each modal dialog opened by the next two commands, so F1 is pressed inside
    // Types and then People.
    dialogs.steps << [&](QDialog &d) { return pressF1(d); } << [&](QDialog &d) { return pressF1(d); };
    run("cmdTypes");
    run("cmdPeople");
    // The order follows the presses: assignments, approve, types, people.
    EXPECT_EQ(help.contexts, QList<int>({110, 120, 80, 90}));
    for (int context : {80, 90, 110, 120}) {
        const QUrl page = QtHelp::pageFor(context);
        EXPECT_NE(page, QtHelp::pageFor(-1)) << context << " has a page of its own";
        EXPECT_TRUE(QFile::exists(":/help/" + page.fileName())) << page.toString().toStdString();
    }
}

} // namespace
