#include "ui/UiFixture.h"

#include "data/MainDM.h"
#include "ui/main/MainForm.h"
#include "ui/review/ApprovingForm.h"
#include "ui/review/AssigmentsForm.h"

#include "platform/QtHelp.h"

#include <QAction>
#include <QFile>

namespace {

// The main window's commands for the review windows and the editors, with the
// windows made as the program makes them at start.
class ReviewCommandsTest : public UiTest
{
protected:
    ReviewCommandsTest()
    {
        form.setDataModule(&dm);
        frmAssiments = new TfrmAssiments(&dm, &form);
        frmApprove = new TfrmApprove(&dm, &form);
        form.setReviewWindows(frmAssiments, frmApprove);
    }
    void connectAs(const QString &user)
    {
        storeConnections({"Team=" + db.connectionString()});
        dialogs.steps << login(user, "Team");
        form.cmdConnectExecute();
        ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
        dialogs.shown.clear();
    }
    void run(const char *command)
    {
        form.UpdateActions();
        form.findChild<QAction *>(command)->trigger();
    }

    TdmMain dm;
    TfrmMain form;
    TfrmAssiments *frmAssiments;
    TfrmApprove *frmApprove;
};

TEST_F(ReviewCommandsTest, ReviewWindowsAreMadeHiddenShownByTheirCommandsAndOnlyHiddenWhenClosed)
{
    EXPECT_FALSE(frmAssiments->isVisible());
    EXPECT_FALSE(frmApprove->isVisible());
    run("cmdAssigments");
    EXPECT_FALSE(frmAssiments->isVisible()) << "not before a connection is open";

    connectAs("ANNA");
    form.show();
    for (auto [command, window] : {std::pair<const char *, QWidget *>{"cmdAssigments", frmAssiments},
                                   std::pair<const char *, QWidget *>{"cmdApprove", frmApprove}}) {
        SCOPED_TRACE(command);
        run(command);
        EXPECT_TRUE(window->isVisible());
        // While it is visible, connecting and closing only bring it forward.
        form.cmdConnectExecute();
        EXPECT_TRUE(dialogs.shown.isEmpty()) << "no login dialog";
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(messages.shown.isEmpty()) << "no question either";
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    }
    EXPECT_EQ(form.findChild<TfrmAssiments *>("frmAssiments"), frmAssiments) << "still there, hidden";
}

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

TEST_F(ReviewCommandsTest, F1InTheFourWindowsOpensTheirOwnPage)
{
    connectAs("ANNA");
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
    dialogs.steps << [&](QDialog &d) { return pressF1(d); } << [&](QDialog &d) { return pressF1(d); };
    run("cmdTypes");
    run("cmdPeople");
    EXPECT_EQ(help.contexts, QList<int>({110, 120, 80, 90}));
    for (int context : {80, 90, 110, 120}) {
        const QUrl page = QtHelp::pageFor(context);
        EXPECT_NE(page, QtHelp::pageFor(-1)) << context << " has a page of its own";
        EXPECT_TRUE(QFile::exists(":/help/" + page.fileName())) << page.toString().toStdString();
    }
}

} // namespace
