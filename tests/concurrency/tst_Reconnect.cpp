/*
 * Logs a console in through its form's Connect command, then ends its PostgreSQL backend from a
 * second connection. The next data request must fail with the lost-connection message while the
 * status panel says lost. A second Connect, with another scripted login step, restores the status
 * text and data access.
 */
#include "ui/UiFixture.h"

#include "data/MainDM.h"
#include "db/Command.h"
#include "ui/main/MainForm.h"

#include <QLabel>

// The server drops the console's connection: the status bar says so, and the
// Connect command brings the console back without a restart.
TEST_F(UiTest, ALostConnectionIsShownAndTheConnectCommandBringsTheConsoleBack)
{
    TestDb server(Engine::PostgreSQL);
    VELMORA_REQUIRE_DB(server);
    TdmMain dm;
    TfrmMain form;
    form.setDataModule(&dm);
    auto status = [&] { return form.findChild<QLabel *>("statConnection")->text(); };
    storeConnections({"Team=" + server.connectionString()});
    dialogs.steps << login("ANNA", "Team");
    form.cmdConnectExecute();
    ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
    EXPECT_EQ(status(), "Connection: Team");

    // The pid of dm's own backend, ended from the server's connection so only the console's
    // session is cut.
    const int pid = Command(*dm.connection()).selectValue("select pg_backend_pid()").toInt();
    server.exec("select pg_terminate_backend(:P)", {pid});
    messages.clear();
    EXPECT_EQ(dm.OpenProjects(), nullptr);
    EXPECT_TRUE(messages.last().contains("connection to the database was lost")) << messages.last().toStdString();
    EXPECT_TRUE(status().contains("lost")) << status().toStdString();

    dialogs.steps << login("ANNA", "Team");
    form.cmdConnectExecute();
    ASSERT_TRUE(dm.IsConnected());
    EXPECT_EQ(status(), "Connection: Team");
    EXPECT_NE(dm.OpenProjects(), nullptr);
}
