#include "data/DataFixture.h"
#include "Bystander.h"
#include "PrivateServer.h"

#include "db/EngineFailure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

// The whole server goes away or hangs, as when the machine that runs it is
// shut down or stalls: on a server of the test's own, so the shared one stays up.
class ServerStopsTest : public ::testing::Test
{
protected:
    // Not when the run was asked to be on SQLite only (VELMORA_TEST_PG set empty).
    static bool sqliteOnly() { return qEnvironmentVariableIsSet("VELMORA_TEST_PG") && qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"); }
    static void SetUpTestSuite() { s_server = sqliteOnly() ? nullptr : new PrivateServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        if (!s_server)
            GTEST_SKIP() << "the run is on SQLite only";
        if (!s_server->available()) {
            if (qEnvironmentVariableIsSet("VELMORA_REQUIRE_PG"))
                FAIL() << s_server->skipReason().toStdString();
            GTEST_SKIP() << s_server->skipReason().toStdString();
        }
        // A server a previous case left stopped or frozen is brought back.
        s_server->thaw();
        s_server->start();
        static int serial = 0;
        cs = s_server->createDatabase(QStringLiteral("stops_%1").arg(++serial));
        ASSERT_TRUE(dm.Connect(cs, "ANNA", "")) << messages.texts().join("\n").toStdString();
    }

    Command sql() { return Command(*dm.connection()); }
    int insert(const QString &text, const QVariantList &values, const char *key)
    {
        return int(sql().executeInsert(text, values, key));
    }
    // A part with three tasks, each with a file attached.
    int partWithWork()
    {
        const int prj = insert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID");
        const int grp = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {prj}, "GRP_ID");
        const int prt = insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {grp}, "PRT_ID");
        for (int i = 0; i < 3; ++i) {
            const int t = insert("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, :D)", {prt, QString("t%1").arg(i)}, "TSK_ID");
            insert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'a.txt', :B)",
                   {t, QByteArray("contents")}, "ATM_ID");
        }
        return prt;
    }
    int backend() { return sql().selectValue("select pg_backend_pid()").toInt(); }
    // The rows as they are stored, read on a connection of its own.
    QString stored()
    {
        Connection c;
        c.setConnectionString(cs);
        c.open();
        return tableSnapshot(Command(c));
    }
    QString said() const { return messages.texts().join("\n"); }

    static PrivateServer *s_server;
    QString cs;
    ScriptedMessages messages;
    TdmMain dm;
};

PrivateServer *ServerStopsTest::s_server = nullptr;

TEST_F(ServerStopsTest, AServerStoppedInTheMiddleOfAMultiStatementDeleteLeavesTheDatabaseWhole)
{
    const int prt = partWithWork();
    const QString before = stored();
    const int pid = backend();
    // Another console holds the part, so the delete stops after its first
    // statements; then the server goes down as in a crash.
    Connection holder;
    holder.setConnectionString(cs);
    holder.open();
    holder.begin();
    Command(holder).selectValue("select PRT_ID from PARTS where PRT_ID = :P for update", {prt});
    Bystander stopper(cs, QString("select pid from pg_stat_activity where pid = %1 and wait_event_type = 'Lock'").arg(pid),
                      [](Command &) { s_server->stop(); });
    EXPECT_FALSE(dm.DeletePart(prt));
    stopper.join();
    ASSERT_TRUE(stopper.acted()) << "the delete never waited for the part";
    EXPECT_TRUE(said().contains("connection to the database was lost")) << said().toStdString();
    EXPECT_FALSE(dm.IsConnected());

    // While the server is down a login says so, and nothing else happens.
    messages.clear();
    EXPECT_FALSE(dm.Connect(cs, "ANNA", ""));
    EXPECT_TRUE(said().startsWith("The database server 127.0.0.1:")) << said().toStdString();
    EXPECT_TRUE(said().contains("is not running")) << said().toStdString();

    // Back up, after recovery: all of the delete or none of it.
    s_server->start();
    ASSERT_TRUE(dm.Connect(cs, "ANNA", "")) << said().toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(dm.DeletePart(prt)) << said().toStdString();
}

TEST_F(ServerStopsTest, AServerStoppedWhileAnAttachmentIsStoredLeavesNoHalfAttachment)
{
    const int prt = partWithWork();
    const int t = sql().selectValue("select min(TSK_ID) from TASKS where TSK_PARTID = :P", {prt}).toInt();
    QTemporaryDir dir;
    QFile big(dir.filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const QByteArray piece(1024 * 1024, 'x');
    for (int i = 0; i < 48; ++i)
        big.write(piece);
    big.close();
    const QString before = stored();
    const int pid = backend();
    Bystander stopper(cs, QString("select pid from pg_stat_activity where pid = %1 and state = 'active' "
                                  "and query not like 'insert into ATTACHMENTS%%'").arg(pid),
                      [](Command &) { s_server->stop(); });
    const int id = dm.AddAttachment(big.fileName(), t);
    stopper.join();
    if (!stopper.acted())
        GTEST_SKIP() << "the attachment was stored before the server could be stopped";
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(said().contains("connection to the database was lost")) << said().toStdString();

    s_server->start();
    ASSERT_TRUE(dm.Connect(cs, "ANNA", "")) << said().toStdString();
    EXPECT_EQ(stored(), before);
    // The same file goes in whole once the server is back.
    const int again = dm.AddAttachment(big.fileName(), t);
    ASSERT_GT(again, 0) << said().toStdString();
    EXPECT_EQ(sql().selectValue("select length(ATM_BLOB) from ATTACHMENTS where ATM_ID = :I", {again}).toLongLong(),
              48LL * 1024 * 1024);
}

TEST_F(ServerStopsTest, AServerThatHangsGivesTheTimeoutMessageToTheConsoleAndToALogin)
{
    const int prt = partWithWork();
    const int t = sql().selectValue("select min(TSK_ID) from TASKS where TSK_PARTID = :P", {prt}).toInt();
    TdmMain console;
    ASSERT_TRUE(console.Connect(cs + ";Command Timeout=1", "ANNA", ""));

    s_server->freeze();
    QElapsedTimer clock;
    clock.start();
    messages.clear();
    EXPECT_EQ(console.OpenTask(t), nullptr);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(said().contains(EngineFailure::noAnswer(1))) << said().toStdString(); // the limit set, without the grace

    TdmMain other;
    clock.restart();
    messages.clear();
    EXPECT_FALSE(other.Connect(cs + ";Connect Timeout=2", "BOB", ""));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(said().contains("did not answer within 2 seconds")) << said().toStdString();

    s_server->thaw();
    ASSERT_TRUE(console.Connect(cs + ";Command Timeout=1", "ANNA", "")) << said().toStdString();
    EXPECT_NE(console.OpenTask(t), nullptr);
    EXPECT_EQ(sql().selectValue("select count(*) from PERSONS where PRN_NAME = 'BOB'").toInt(), 0);
}
