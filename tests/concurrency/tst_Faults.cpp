/*
 * Drives engine failures a user can meet and checks both the console's message and what is left
 * stored: a killed or frozen PostgreSQL backend, a silent listener, a read-only or damaged
 * database, a held row lock and a full disk. Most cases run per engine on the DataTest fixture and
 * use its data module dm, its messages capture and its row helpers. Each case skips where its
 * failure belongs to the other engine. Server cases find the console's backend pid and end or stop
 * it from another connection or a Bystander. File cases change permissions on the SQLite file or
 * overwrite its bytes.
 */
#include "data/DataFixture.h"
#include "Bystander.h"
#include "Workers.h"

#include "db/Blob.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/EngineFailure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Failures of the engines a user meets, each said in plain words.
class FaultsTest : public DataTest
{
protected:
    // Parses the fixture's connection string and returns its Database value; the reason for a
    // parse failure is discarded. cs() is non-const, hence the cast.
    QString databaseName() const
    {
        ConnectionString parsed;
        QString why;
        ConnectionString::parse(const_cast<FaultsTest *>(this)->cs(), &parsed, &why);
        return parsed.value("Database");
    }
    // The pid of the server process answering value(), which the kill cases target.
    int backend() { return value("select pg_backend_pid()").toInt(); }
};

TEST_P(FaultsTest, ABackendKilledInTheMiddleOfAMultiStatementDeleteLeavesTheDatabaseWhole)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server's failure";
    const int prt = part(group(project()));
    for (int i = 0; i < 3; ++i)
        task(prt, {}, QString("t%1").arg(i));
    // Taken before the delete and compared after reconnecting, to show that the failed delete
    // changed nothing.
    const QString before = snapshot();
    const int pid = backend();
    // Another console holds the part, so the delete stops after its first
    // statements; then the backend is killed.
    Connection holder;
    holder.setConnectionString(cs());
    holder.open();
    holder.begin();
    // FOR UPDATE inside holder's open transaction keeps the part row locked until rollback, so the
    // delete waits on it.
    Command(holder).selectValue("select PRT_ID from PARTS where PRT_ID = :P for update", {prt});
    // The query matches the console's pid only while it waits on a lock; the action terminates
    // that backend.
    Bystander killer(cs(), QString("select pid from pg_stat_activity where pid = %1 and wait_event_type = 'Lock'").arg(pid),
                     [pid](Command &c) { c.selectValue("select pg_terminate_backend(:P)", {pid}); });
    EXPECT_FALSE(dm.DeletePart(prt));
    killer.join();
    // The lock is released only after the bystander has finished.
    holder.rollback();
    EXPECT_TRUE(killer.acted());
    EXPECT_TRUE(messages.last().contains("connection to the database was lost")) << messages.last().toStdString();

    // The connect command brings the console back, and nothing was half deleted.
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    EXPECT_EQ(snapshot(), before);
}

TEST_P(FaultsTest, ABackendKilledWhileAnAttachmentIsStoredLeavesNoHalfAttachment)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server's failure";
    const int t = task(part(group(project())));
    QFile big(db().folder() + "/big.bin");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Forty-eight 1 MiB pieces make a 48 MiB file, so storing it takes long enough to be
    // interrupted.
    const QByteArray piece(1024 * 1024, 'x');
    for (int i = 0; i < 48; ++i)
        big.write(piece);
    big.close();
    const int pid = backend();
    // Killed while the pieces go in.
    Bystander killer(cs(), QString("select pid from pg_stat_activity where pid = %1 and state = 'active' "
                                   "and query not like 'insert into ATTACHMENTS%%'").arg(pid),
                     [pid](Command &c) { c.selectValue("select pg_terminate_backend(:P)", {pid}); });
    const int id = dm.AddAttachment(big.fileName(), t);
    killer.join();
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", ""));
    // If the store finished before the bystander acted there is nothing to check, so the case
    // skips instead of failing; the reconnect above runs either way.
    if (!killer.acted())
        GTEST_SKIP() << "the attachment was stored before the backend could be killed";
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(messages.texts().join("\n").contains("connection to the database was lost"));
    // No ATTACHMENTS row remains, so the interrupted store committed nothing.
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);
}

TEST_P(FaultsTest, AServerThatStopsAnsweringMidStatementIsGivenUpOnAndTheConsoleComesBack)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "a server's failure";
    TdmMain console;
    // The one-second statement limit is set before Connect.
    console.connection()->setStatementTimeout(1);
    ASSERT_TRUE(console.Connect(cs(), "ANNA", ""));
    const int pid = Command(*console.connection()).selectValue("select pg_backend_pid()").toInt();
    const int t = task(part(group(project())));
    // A backend that takes too long is stopped by the server itself...
    QElapsedTimer clock;
    clock.start();
    try {
        Command(*console.connection()).selectValue("select pg_sleep(10)");
        ADD_FAILURE() << "the statement ran past its timeout";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(EngineFailure::noAnswer(1))) << e.text().toStdString();
    }
    // Well under the 10 seconds that pg_sleep asked for, so the server's timeout ended the
    // statement.
    EXPECT_LT(clock.elapsed(), 5000);
    // ...a backend that hangs outright is given up on by the console.
    if (::kill(pid, SIGSTOP) != 0)
        GTEST_SKIP() << "the server's processes cannot be stopped from here";
    clock.restart();
    messages.clear();
    EXPECT_EQ(console.OpenTask(t), nullptr);
    ::kill(pid, SIGCONT);
    // The console gave up within 8 s while the backend was frozen.
    EXPECT_LT(clock.elapsed(), 8000);
    ASSERT_FALSE(messages.shown.isEmpty());
    // The limit the user set, not the watchdog's grace added to it.
    EXPECT_TRUE(messages.last().contains("did not answer within 1 second.")) << messages.last().toStdString();
    // The resumed backend is ended from the fixture's connection before the console logs in again.
    sql().selectValue("select pg_terminate_backend(:P)", {pid});
    ASSERT_TRUE(console.Connect(cs(), "ANNA", ""));
    EXPECT_NE(console.OpenTask(t), nullptr);
}

TEST(HungServer, ALoginToAListenerThatNeverAnswersGivesTheTimeoutMessage)
{
    ScriptedMessages messages;
    // A listener on 127.0.0.1 whose connections the kernel accepts and nobody answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    // Port 0 from the zeroed address lets bind choose a free port, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), length), 0);
    // After listen the kernel completes handshakes into the backlog, so the connect succeeds but
    // no server bytes ever arrive.
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    TdmMain dm;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(dm.Connect(QString("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=velmora;User ID=anna").arg(port),
                            "ANNA", ""));
    // The login wait is bounded, and the message names the wait the console used.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(messages.last().contains("did not answer within 5 seconds")) << messages.last().toStdString();
    ::close(silent);
}

TEST_P(FaultsTest, AReadOnlyDatabaseIsSaidAtLoginAndEditsAreRefusedWithOneMessage)
{
    task(part(group(project())));
    if (engine() == Engine::PostgreSQL) {
        // The database's default makes new transactions read-only; the member's login opens a new
        // session that gets this default.
        sql().execute(QString("alter database \"%1\" set default_transaction_read_only = on").arg(databaseName()));
    } else if (::geteuid() != 0) {
        QFile::setPermissions(db().folder(), QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // The administrator may write anything: a member without write access tries it.
        QFile::setPermissions(db().folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // The SQLite file path is the text after "Data Source=".
        const QString file = cs().section("Data Source=", 1);
        // The file and folder are left readable by others, and the worker runs as the unprivileged
        // user, so it can read but not write.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadOther);
        // One worker, one round and no period.
        const QList<QStringList> out = Workers::run({"readonly", cs(), 1, 1, 0, {}, /*asNobody*/ true});
        // Folder write access comes back before the assertions, so a failed ASSERT's early return
        // still leaves it writable.
        QFile::setPermissions(db().folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(out.size(), 1);
        const QString said = out.front().join("\n");
        // The worker prefixes its login message with "login:" and its edit error with "edit:".
        EXPECT_TRUE(said.contains("login:" + EngineFailure::readOnly())) << said.toStdString();
        EXPECT_TRUE(said.contains("edit:" + EngineFailure::readOnly())) << said.toStdString();
        return;
    }
    TdmMain member;
    messages.clear();
    ASSERT_TRUE(member.Connect(cs(), "ANNA", ""));
    // Connect succeeds, but its last message says the database is read-only.
    EXPECT_EQ(messages.last(), EngineFailure::readOnly());
    const int t = value("select max(TSK_ID) from TASKS").toInt();
    member.OpenTask(t);
    try {
        member.Task->edit();
        ADD_FAILURE() << "an edit began on a read-only database";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), EngineFailure::readOnly());
    }
    if (engine() == Engine::SQLite)
        QFile::setPermissions(db().folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_P(FaultsTest, ALockedOrDamagedSQLiteFileIsSaidInPlainWordsAtLogin)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "a file's failure";
    const QString file = cs().section("Data Source=", 1);
    {
        Connection holder;
        holder.setConnectionString(cs());
        holder.open();
        // begin exclusive keeps holder's lock on the file until rollback, so the member's Connect
        // meets a busy file.
        Command(holder).execute("begin exclusive");
        TdmMain member;
        messages.clear();
        EXPECT_FALSE(member.Connect(cs(), "ANNA", ""));
        EXPECT_TRUE(messages.last().startsWith(EngineFailure::busy())) << messages.last().toStdString();
        Command(holder).execute("rollback");
    }
    // dm's connection is closed before the file's bytes are overwritten.
    dm.Disconnect();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Every byte after the first 4096 is replaced with one filler byte.
        f.seek(4096);
        f.write(QByteArray(f.size() - 4096, '\x5a'));
    }
    TdmMain member;
    messages.clear();
    EXPECT_FALSE(member.Connect(cs(), "ANNA", ""));
    EXPECT_TRUE(messages.last().contains("damaged")) << messages.last().toStdString();
}

TEST_P(FaultsTest, ASaveWaitingPastTheTimeoutForARowAnotherConsoleHoldsSaysSo)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite says busy after its own wait";
    TdmMain console;
    console.connection()->setStatementTimeout(1);
    ASSERT_TRUE(console.Connect(cs(), "ANNA", ""));
    const QDate day(2026, 5, 4);
    const int t = task(part(group(project())), {{}, me});
    console.OpenTask(t);
    console.SetDateRange(day, day);
    Dataset *ts = console.OpenTaskTimesheet(t);
    // Another console in the middle of saving the task, and of booking ANNA's day.
    Connection holder;
    holder.setConnectionString(cs());
    holder.open();
    holder.begin();
    // Holder locks the task row, so the task's post must wait.
    Command(holder).selectValue("select TSK_ID from TASKS where TSK_ID = :T for update", {t});
    // An advisory lock keyed by the member id and the day's Julian number, held until holder rolls
    // back; the test expects the timesheet save for this member and day to wait on it.
    Command(holder).selectValue("select pg_advisory_xact_lock(:P, :D)", {me, int(day.toJulianDay())});

    console.Task->edit();
    console.Task->fieldByName("TSK_DESC")->setValue("typed");
    try {
        console.Task->post();
        ADD_FAILURE() << "saved past another console's lock";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(EngineFailure::itemInUse())) << e.text().toStdString();
    }
    // The refused post leaves the task in edit, so the same edit can be posted once the locks go.
    EXPECT_TRUE(console.Task->isEditing());

    messages.clear();
    ts->append();
    ts->fieldByName("HOR_TASKID")->setValue(t);
    ts->fieldByName("HOR_DATE")->setValue(day);
    ts->fieldByName("HOR_TIME")->setValue(1.0);
    ts->fieldByName("HOR_NOTE")->setValue("typed");
    // The timesheet's failure is shown as exactly one message and raised as Abort, unlike the
    // task's DbError.
    EXPECT_THROW(ts->post(), Abort);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(EngineFailure::itemInUse())) << messages.last().toStdString();
    EXPECT_TRUE(ts->isEditing());
    // Rolling back frees both locks, and the pending task and timesheet edits then save.
    holder.rollback();
    EXPECT_NO_DB_ERROR(console.Task->post());
    EXPECT_NO_DB_ERROR(ts->post());
}

TEST_P(FaultsTest, ASQLiteFileFoundDamagedWhileWorkingIsWrittenNoMore)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "a file's failure";
    const int prt = part(group(project()));
    const int t = task(prt, {{}, me});
    for (int i = 0; i < 200; ++i)
        book(t, me, QDate(2026, 5, 1).addDays(i % 20), 0.1, QString(100, QChar('a' + i % 26)));
    const int page = value("pragma page_size").toInt();
    // rootpage counts from 1, so the HOURS root page begins (root - 1) * page bytes into the file.
    const int root = value("select rootpage from sqlite_master where name = 'HOURS'").toInt();
    const QString file = cs().section("Data Source=", 1);
    dm.Disconnect();
    {
        // The timesheet's pages go bad; what a login reads stays whole.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(root - 1) * page);
        f.write(QByteArray(page, '\x5a'));
    }
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", "")) << messages.texts().join('\n').toStdString();
    ASSERT_TRUE(dm.OpenTask(t));
    messages.clear();
    dm.SetDateRange(QDate(2026, 5, 1), QDate(2026, 5, 31));
    EXPECT_EQ(dm.OpenTaskTimesheet(t), nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.last().startsWith(EngineFailure::stoppedWriting())) << messages.last().toStdString();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The damaged file's bytes are kept to show that the later refusals write nothing.
    const QByteArray damaged = f.readAll();
    f.close();
    // An edit is refused before any typing, a command at the engine.
    try {
        dm.Task->edit();
        ADD_FAILURE() << "an edit began on a damaged file";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), EngineFailure::stoppedWriting());
    }
    messages.clear();
    // CreateTask returns 0 and shows the same message.
    EXPECT_EQ(dm.CreateTask(prt, "more"), 0);
    EXPECT_TRUE(messages.last().startsWith(EngineFailure::stoppedWriting())) << messages.last().toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == damaged) << "the file was written";
}

TEST_P(FaultsTest, ADiskThatFillsWhileACopyIsWrittenNamesTheCopyAndTheReason)
{
    const int t = task(part(group(project())));
    QFile source(db().folder() + "/five.bin");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(QByteArray(5 * 1024 * 1024, 'y'));
    source.close();
    // A 5 MiB attachment is stored first, then read back into /dev/full.
    const int id = dm.AddAttachment(source.fileName(), t);
    ASSERT_GT(id, 0);
    // Writes to /dev/full fail with no space left; the case skips where the device is absent.
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full here";
    try {
        // Copies the ATM_BLOB of row id into the given device, so the disk-full error comes from
        // the write side.
        Blob::load(*dm.connection(), "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, full);
        ADD_FAILURE() << "wrote to a full disk";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith("\"/dev/full\" cannot be written: the disk is full")) << e.text().toStdString();
    }
}

VELMORA_INSTANTIATE_ENGINES(FaultsTest);
