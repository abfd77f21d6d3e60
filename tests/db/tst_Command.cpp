/*
 * Checks Command and Connection on each engine the test harness supplies: parameter binding,
 * verbatim text, date matching, identity values, transactions and error texts, then how a
 * Connection opens, closes and refuses to open. CommandTest cases use the connection `conn` that
 * ConnectedTest provides. ConnectionTest and the ConnectionOpen cases build their own Connection
 * from a connection string and call open() themselves. Each case writes its rows with execute()
 * and reads them back with selectValue() or open() in the same test, so every check depends on the
 * writes before it.
 */
#include "TestDb.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QDate>
#include <QFile>

namespace {

class CommandTest : public ConnectedTest
{
};

TEST_P(CommandTest, BindsParametersByPositionAndARepeatedNameTwice)
{
    Command cmd(conn);
    // Values are taken in the order the placeholders appear in the text: "ANNA" fills :Name and
    // the mail fills :Mail.
    cmd.execute("insert into PERSONS (PRN_NAME, PRN_MAIL) values (:Name, :Mail)", {"ANNA", "anna@example.org"});
    // Even with the same name written twice, each occurrence takes its own value from the list.
    // "BOB" goes to PRN_NAME and the mail to PRN_MAIL, which the read-back of BOB's mail below
    // proves.
    cmd.execute("insert into PERSONS (PRN_NAME, PRN_MAIL) values (:Name, :Name)", {"BOB", "bob@example.org"});
    EXPECT_EQ(cmd.selectValue("select PRN_MAIL from PERSONS where PRN_NAME = :N", {"ANNA"}).toString(), "anna@example.org");
    EXPECT_EQ(cmd.selectValue("select PRN_MAIL from PERSONS where PRN_NAME = :N", {"BOB"}).toString(), "bob@example.org");

    // bind() fills every occurrence of a name.
    cmd.setText("select count(*) from PERSONS where PRN_NAME = :N or PRN_MAIL = :N");
    // parameterNames() lists every occurrence in order, so the repeated :N appears twice rather
    // than once.
    EXPECT_EQ(cmd.parameterNames(), QStringList({"N", "N"}));
    cmd.bind("N", "ANNA");
    // Both occurrences are bound to "ANNA", so only ANNA's row matches, by its name, and the count
    // is 1.
    ResultSet rs = cmd.open();
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.value(0).toInt(), 1);

    // The text has two placeholders but the list has one value, so :B is left without a value and
    // execution must throw.
    EXPECT_THROW(cmd.execute("select :A, :B", {1}), DbError) << "a missing value is an error, not a NULL";
}

TEST_P(CommandTest, TextIsStoredVerbatim)
{
    Command cmd(conn);
    // Each name holds something that would change the statement if it were pasted into the SQL
    // text: quotes, a percent sign, a backslash, non-ASCII letters, and "?" and ":B" that look
    // like placeholders. Bound as values, they must be stored and matched unchanged.
    const QStringList names = {"O'BRIEN", "100% \"DONE\"", "X'; DROP TABLE PERSONS; --", "ŽLUŤOUČKÝ", "C:\\TEMP\\", "A ? :B"};
    for (const QString &n : names)
        cmd.execute("insert into PERSONS (PRN_NAME) values (:Name)", {n});
    for (const QString &n : names)
        EXPECT_EQ(cmd.selectValue("select count(*) from PERSONS where PRN_NAME = :Name", {n}).toInt(), 1) << n.toStdString();
}

TEST_P(CommandTest, WholeDaysCompareEqualAndInRangesOnBothEngines)
{
    Command cmd(conn);
    // Builds the chain PERSONS, PROJECTS, GROUPS, PARTS and TASKS that the HOURS rows refer to.
    // Each id is read back with a select that has no filter, so this relies on the table holding
    // only the row just inserted.
    cmd.execute("insert into PERSONS (PRN_NAME) values ('A')");
    const int person = cmd.selectValue("select PRN_ID from PERSONS").toInt();
    cmd.execute("insert into PROJECTS (PRJ_NAME) values ('P')");
    cmd.execute("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {cmd.selectValue("select PRJ_ID from PROJECTS")});
    cmd.execute("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {cmd.selectValue("select GRP_ID from GROUPS")});
    const QDate issued(2026, 5, 3);
    // The same day is bound two ways: TSK_ISSUEDATE as a QDate and TSK_ESTIMATEDATE as a QDateTime
    // at midnight. Both must match the plain QDate in the two checks further down.
    cmd.execute("insert into TASKS (TSK_PARTID, TSK_DESC, TSK_ISSUEDATE, TSK_ESTIMATEDATE) values (:P, 'T', :I, :E)",
                {cmd.selectValue("select PRT_ID from PARTS"), issued, QDateTime(issued, QTime(0, 0))});
    const QVariant task = cmd.selectValue("select TSK_ID from TASKS");
    // Inserts ten HOURS rows, one for each day from 2026-05-01 through 2026-05-10, each with 1.5
    // hours.
    for (int d = 1; d <= 10; ++d)
        cmd.execute("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, :H, :P, 'n')",
                    {task, QDate(2026, 5, d), 1.5, person});

    EXPECT_EQ(cmd.selectValue("select count(*) from HOURS where HOR_DATE = :D", {QDate(2026, 5, 4)}).toInt(), 1);
    // A date-time of midnight is the same day.
    EXPECT_EQ(cmd.selectValue("select count(*) from HOURS where HOR_DATE = :D", {QDateTime(QDate(2026, 5, 4), QTime(0, 0))}).toInt(), 1);
    // "between" includes both ends: days 3, 4, 5, 6 and 7 give 5.
    EXPECT_EQ(cmd.selectValue("select count(*) from HOURS where HOR_DATE between :A and :B", {QDate(2026, 5, 3), QDate(2026, 5, 7)}).toInt(), 5);
    // Only the row for day 10 matches, so the sum is that single row's 1.5.
    EXPECT_DOUBLE_EQ(cmd.selectValue("select sum(HOR_TIME) from HOURS where HOR_PERSONID = :P and HOR_DATE = :D", {person, QDate(2026, 5, 10)}).toDouble(), 1.5);
    EXPECT_EQ(cmd.selectValue("select count(*) from TASKS where TSK_ISSUEDATE = :D", {issued}).toInt(), 1);
    EXPECT_EQ(cmd.selectValue("select count(*) from TASKS where TSK_ESTIMATEDATE = :D", {issued}).toInt(), 1);

    // Read back as the kinds the columns hold.
    EXPECT_EQ(cmd.selectValue("select min(HOR_DATE) from HOURS").toDate(), QDate(2026, 5, 1));
    // TSK_ISSUEDATE comes back as a date-time at midnight of the bound day, while HOR_DATE above
    // comes back as a plain QDate.
    EXPECT_EQ(cmd.selectValue("select TSK_ISSUEDATE from TASKS").toDateTime(), QDateTime(issued, QTime(0, 0)));
    EXPECT_FALSE(cmd.selectValue("select TSK_COMPLETEDATE from TASKS").isValid()) << "NULL reads as an invalid value";
}

TEST_P(CommandTest, IdentitiesOnlyGrowAndInsertsAnswerTheirOwnId)
{
    Command cmd(conn);
    // The third argument names the identity column whose new value executeInsert returns.
    const qint64 a = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values (:N)", {"A"}, "PRJ_ID");
    const qint64 b = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values (:N)", {"A"}, "PRJ_ID");
    EXPECT_GT(b, a);
    EXPECT_EQ(cmd.selectValue("select PRJ_NAME from PROJECTS where PRJ_ID = :ID", {b}).toString(), "A");
    // Removes the largest id so far, so the next insert shows whether that freed id is handed out
    // again.
    cmd.execute("delete from PROJECTS where PRJ_ID = :ID", {b});
    const qint64 c = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values (:N)", {"C"}, "PRJ_ID");
    EXPECT_GT(c, b) << "the id of a deleted largest row is never given again";
}

TEST_P(CommandTest, TransactionIsAllOrNothing)
{
    Command cmd(conn);
    try {
        // Statements sent through cmd run on the same conn, so they belong to tx until it is
        // committed.
        Transaction tx(conn);
        cmd.execute("insert into PROJECTS (PRJ_NAME) values ('kept?')");
        // This statement throws before commit(). Leaving tx's scope through the exception must
        // undo the first insert, which the count of 0 below checks.
        cmd.execute("insert into NO_SUCH_TABLE values (1)");
        tx.commit();
        FAIL() << "the second statement must fail";
    } catch (const DbError &) {
    }
    EXPECT_EQ(cmd.selectValue("select count(*) from PROJECTS").toInt(), 0);

    {
        Transaction tx(conn);
        cmd.execute("insert into PROJECTS (PRJ_NAME) values ('kept')");
        // A committed insert must survive the end of tx's scope: the count goes to 1.
        tx.commit();
    }
    EXPECT_EQ(cmd.selectValue("select count(*) from PROJECTS").toInt(), 1);
}

TEST_P(CommandTest, FailuresCarryTheEnginesText)
{
    Command cmd(conn);
    try {
        cmd.execute("select * from NO_SUCH_TABLE");
        FAIL();
    } catch (const DbError &e) {
        // The engine's own message must name the missing table; the check ignores case.
        EXPECT_TRUE(e.text().contains("no_such_table", Qt::CaseInsensitive)) << e.text().toStdString();
    }
}

VELMORA_INSTANTIATE_ENGINES(CommandTest);

// Built on EngineTest rather than ConnectedTest, so each case opens its own Connection from cs().
class ConnectionTest : public EngineTest
{
};

TEST_P(ConnectionTest, ClosingClosesEveryDataset)
{
    Connection conn;
    conn.setConnectionString(cs());
    conn.open();
    EXPECT_TRUE(conn.isOpen());
    // Both datasets are given &conn; closing the connection must also close them, without any call
    // on a or b.
    Dataset a(&conn, "A"), b(&conn, "B");
    a.setSql("select * from PERSONS");
    b.setSql("select * from PROJECTS");
    a.open();
    b.open();
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(b.isOpen());
}

TEST_P(ConnectionTest, ServerConnectionLostIsReportedAsSuch)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "only a server connection can be lost";
    Connection conn;
    conn.setConnectionString(cs());
    conn.open();
    Command cmd(conn);
    // Reads the server process that serves this connection so a separate admin connection can end
    // it.
    const int pid = cmd.selectValue("select pg_backend_pid()").toInt();
    Connection admin;
    admin.setConnectionString(TestDb::pgAdminConnectionString());
    admin.open();
    // Ends the first connection's server process from outside, so the first connection gets no
    // notice before its next statement.
    Command(admin).execute("select pg_terminate_backend(:P)", {pid});
    // Two tries on the lost connection. Both must throw with a non-empty text, and by the second
    // the text must say "lost". The connection must not quietly work again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cmd.selectValue("select count(*) from PERSONS");
            FAIL() << "a statement on a lost connection must fail";
        } catch (const DbError &e) {
            EXPECT_FALSE(e.text().trimmed().isEmpty());
            if (attempt == 1) {
                EXPECT_TRUE(e.text().contains("lost")) << e.text().toStdString();
            }
        }
    }
}

VELMORA_INSTANTIATE_ENGINES(ConnectionTest);

TEST(ConnectionOpen, RefusesBadConnectionStringsWithAClearText)
{
    QTemporaryDir dir;
    // A path inside the empty temporary folder. The last check makes sure a failed open did not
    // create a file here.
    const QString missing = dir.filePath("missing.db");
    QFile notDb(dir.filePath("notes.txt"));
    ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
    notDb.write("hello");
    notDb.close();
    // Each case pairs a connection string with a fragment the refusal must contain, compared
    // without regard to case. The PostgreSQL strings use Port=1 on loopback. A string that passes
    // every check gets "is not running", while the port and timeout cases get their own complaint
    // instead, so those values are checked before any connection is tried. The last string parses,
    // since the quotes allow the ';', but it is still refused because the value holds one.
    const struct
    {
        QString cs;
        const char *expect;
    } cases[] = {
        {"", "No connection string"},
        {"Provider=SQLite;Data Source", "malformed"},
        {"Provider=Oracle;Data Source=x", "Oracle"},
        {"Data Source=x", "Provider"},
        {"Provider=SQLite", "Data Source"},
        {"Provider=SQLite;Data Source=" + missing, "does not exist"},
        {"Provider=SQLite;Data Source=" + dir.path(), "not a database file"},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=abc;Database=x", "port"},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u", "is not running"},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;Command Timeout=0", "Command Timeout \"0\" in the connection string is not a number of seconds"},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;Connect Timeout=soon", "Connect Timeout \"soon\""},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;SSL Mode=sometimes",
         "SSL Mode \"sometimes\" in the connection string is not one of disable, prefer, require, verify-ca and verify-full"},
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;SSL Root Cert=\"/certs;old/root.crt\"", "holds a ';'"},
    };
    for (const auto &c : cases) {
        Connection conn;
        conn.setConnectionString(c.cs);
        try {
            // Every case passes a user and password, so each refusal comes from the connection
            // string alone.
            conn.open("USER", "pw");
            ADD_FAILURE() << "opened: " << c.cs.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.expect), Qt::CaseInsensitive))
                << c.cs.toStdString() << " -> " << e.text().toStdString();
            EXPECT_FALSE(e.text().isEmpty());
        }
        // Whatever the failure, the connection must stay closed.
        EXPECT_FALSE(conn.isOpen());
    }
    EXPECT_FALSE(QFile::exists(missing)) << "opening a missing file must not create it";
}

TEST(ConnectionOpen, AServerThatDoesNotAnswerIsGivenUpWithinSeconds)
{
    // A port that takes the connection and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

    Connection conn;
    conn.setConnectionString(QString("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=team").arg(ntohs(address.sin_port)));
    QElapsedTimer timer;
    timer.start();
    try {
        conn.open("ANNA", "pw");
        ADD_FAILURE() << "opened";
    } catch (const DbError &e) {
        // The refusal must name the 5-second wait, and the elapsed-time check below gives up to 9
        // seconds of room.
        EXPECT_TRUE(e.text().contains("did not answer within 5 seconds")) << e.text().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 9000);
    EXPECT_FALSE(conn.isOpen());
    ::close(listener);
}

} // namespace
