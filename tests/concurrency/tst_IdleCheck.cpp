#include "ui/UiFixture.h"

#include "data/MainDM.h"
#include "db/Command.h"
#include "ui/main/ActionList.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainStatusBar.h"

#include <QAction>
#include <QMainWindow>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

namespace {

// The console as a user sees it: the connection panel and every command's state.
QStringList consoleState(TfrmMain &form)
{
    QStringList out{form.findChild<QLabel *>("statConnection")->text()};
    for (QAction *a : form.actsMain->actions())
        out << a->objectName() + (a->isEnabled() ? "=on" : "=off");
    return out;
}

} // namespace

// The idle check finds a backend the server ended while the console sat idle,
// sends nothing and shows no message, and leaves the console as a failing
// statement would have; Connect brings it back either way.
TEST_F(UiTest, AConnectionLostWhileIdleIsNoticedWithoutAStatementAsAStatementWouldHaveFoundIt)
{
    TestDb server(Engine::PostgreSQL);
    VELMORA_REQUIRE_DB(server);
    TdmMain dm;
    TfrmMain form;
    form.setDataModule(&dm);
    auto *check = form.findChild<QTimer *>("tmrConnectionCheck");
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isActive()) << "nothing to check before a login";
    storeConnections({"Team=" + server.connectionString()});
    auto logIn = [&] {
        dialogs.steps << login("ANNA", "Team");
        form.cmdConnectExecute();
        ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
        EXPECT_TRUE(check->isActive());
    };
    auto endBackend = [&] {
        const int pid = Command(*dm.connection()).selectValue("select pg_backend_pid()").toInt();
        // Waits until the backend is gone, so its farewell has been sent.
        server.exec("select pg_terminate_backend(:P, 5000)", {pid});
    };

    logIn();
    const QStringList connectedState = consoleState(form);
    quint64 sent = dm.connection()->statementCount();
    form.CheckConnection();
    EXPECT_TRUE(dm.IsConnected());
    EXPECT_EQ(dm.connection()->statementCount(), sent) << "the check sent a statement";
    EXPECT_TRUE(check->isActive());

    endBackend();
    sent = dm.connection()->statementCount();
    messages.clear();
    QSignalSpy lost(dm.connection(), &Connection::connectionLost);
    for (int i = 0; i < 20 && dm.IsConnected(); ++i) {
        form.CheckConnection();
        if (dm.IsConnected())
            QThread::msleep(50);
    }
    EXPECT_FALSE(dm.IsConnected());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(dm.connection()->statementCount(), sent) << "the check sent a statement";
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    EXPECT_FALSE(check->isActive()) << "a lost connection is not checked again";
    const QStringList idleState = consoleState(form);
    EXPECT_EQ(idleState.first(), "Connection: lost - use Connect to log in again");
    EXPECT_NE(idleState, connectedState);
    // Only Connect can help now: the commands that would just fail are off.
    for (const char *name : {"cmdFilter", "cmdRefresh", "cmdAssigments", "cmdApprove", "cmdReports", "cmdCreateProject"})
        EXPECT_TRUE(idleState.contains(QString(name) + "=off")) << name;
    EXPECT_TRUE(idleState.contains("cmdConnect=on"));
    form.CheckConnection(); // a late tick says nothing more
    EXPECT_EQ(lost.count(), 1);

    logIn();
    EXPECT_EQ(consoleState(form), connectedState);
    EXPECT_NE(dm.OpenProjects(), nullptr);

    // The same loss found by a statement.
    endBackend();
    EXPECT_EQ(dm.OpenProjects(), nullptr);
    form.UpdateActions();
    EXPECT_EQ(consoleState(form), idleState);

    logIn();
    EXPECT_EQ(consoleState(form), connectedState);
}

// A file database has nothing to lose while idle: the check answers at once.
TEST_F(UiTest, OnAFileDatabaseTheIdleCheckFindsTheConnectionAliveWithoutAStatement)
{
    TdmMain dm;
    TfrmMain form;
    form.setDataModule(&dm);
    storeConnections({"Team=" + db.connectionString()});
    dialogs.steps << login("ANNA", "Team");
    form.cmdConnectExecute();
    ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
    const QStringList before = consoleState(form);
    const quint64 sent = dm.connection()->statementCount();
    form.CheckConnection();
    EXPECT_TRUE(dm.IsConnected());
    EXPECT_EQ(dm.connection()->statementCount(), sent);
    EXPECT_EQ(consoleState(form), before);
    EXPECT_TRUE(form.findChild<QTimer *>("tmrConnectionCheck")->isActive());
}

// Only a connection that went away is reported lost, never one we closed.
TEST(ConnectionCheckTest, AClosedOrNeverOpenedConnectionIsNotAliveAndNotReportedLost)
{
    TestDb file(Engine::SQLite);
    Connection conn;
    QSignalSpy lost(&conn, &Connection::connectionLost);
    EXPECT_FALSE(conn.checkAlive());
    conn.setConnectionString(file.connectionString());
    conn.open();
    EXPECT_TRUE(conn.checkAlive());
    conn.close();
    EXPECT_FALSE(conn.checkAlive());
    EXPECT_EQ(lost.count(), 0);
}

// The lost text is longer than a connection's name: in the smallest main
// window no panel may be cut off, and the figures come back with the next login.
TEST_F(UiTest, TheLostConnectionLeavesNoStatusPanelCutInTheSmallestWindow)
{
    TfrmMain form;
    form.resize(form.minimumSize());
    MainStatusBar *bar = form.statMain;
    bar->showConnected("Team", "ANNA");
    bar->showTotals(1234, 23.5);
    bar->showLost();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto uncut = [&] {
        QStringList cut;
        for (QLabel *panel : bar->findChildren<QLabel *>())
            if (panel->isVisible()
                && (panel->geometry().right() >= bar->width() || panel->width() < panel->minimumSizeHint().width()))
                cut << panel->text();
        return cut;
    };
    EXPECT_EQ(uncut(), QStringList()) << "cut: " << uncut().join(" | ").toStdString();
    EXPECT_FALSE(bar->panel(3)->isVisible());

    bar->showConnected("Team", "ANNA");
    bar->showTotals(3, 1.5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->panel(2)->isVisible());
    EXPECT_EQ(bar->panel(3)->text(), "Opened tasks: 3");
    EXPECT_EQ(uncut(), QStringList());
    form.hide();
}
