#include "TestDb.h"

#include "db/Blob.h"
#include "db/Command.h"
#include "db/DbError.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <limits>

namespace {

// A source as a pipe is: sequential, of no known size; it yields `total` bytes
// and then ends (endless when negative), counting what was taken from it.
class Stream : public QIODevice
{
public:
    explicit Stream(qint64 total) : m_total(total) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    static char byteAt(qint64 i) { return char(i * 7 % 251); }
    qint64 taken = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = m_total < 0 ? maxSize : qMin(maxSize, m_total - taken);
        if (n == 0 && maxSize > 0)
            return -1; // closed, as a pipe's writer is at its end
        for (qint64 i = 0; i < n; ++i)
            data[i] = byteAt(taken + i);
        taken += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_total;
};

// A file whose size promises contents that reading does not give.
class Hollow : public QIODevice
{
public:
    Hollow() { open(QIODevice::ReadOnly); }
    qint64 size() const override { return 100; }

protected:
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

class BlobTest : public ConnectedTest
{
protected:
    qint64 newTask()
    {
        Command cmd(conn);
        const qint64 p = cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID");
        const qint64 g = cmd.executeInsert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {p}, "GRP_ID");
        const qint64 t = cmd.executeInsert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {g}, "PRT_ID");
        return cmd.executeInsert("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'T')", {t}, "TSK_ID");
    }
    qint64 newAttachment(qint64 task)
    {
        return Command(conn).executeInsert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE) values (:T, 'f')", {task}, "ATM_ID");
    }
    QByteArray loaded(qint64 id)
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Blob::load(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, out));
        return out.data();
    }
    QByteArray roundTrip(qint64 id, const QByteArray &bytes)
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, in);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Blob::load(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, out));
        return out.data();
    }
};

TEST_P(BlobTest, ContentsOfAnySizeComeBackByteForByte)
{
    const qint64 task = newTask();
    QByteArray big(9 * 1024 * 1024 + 17, Qt::Uninitialized); // past two piece boundaries
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    const QByteArray cases[] = {QByteArray("", 0), QByteArray("\0\x01\xff\\x00'", 7), big};
    for (const QByteArray &bytes : cases) {
        const qint64 id = newAttachment(task);
        const QByteArray back = roundTrip(id, bytes);
        EXPECT_EQ(back.size(), bytes.size());
        EXPECT_TRUE(back == bytes) << "size " << bytes.size();
        EXPECT_EQ(Command(conn).selectValue("select count(*) from ATTACHMENTS where ATM_ID = :ID and ATM_BLOB is not null", {id}).toInt(), 1)
            << "empty contents are contents, not none";
    }
}

TEST_P(BlobTest, AMissingRowIsSaidAndNothingIsWritten)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Blob::load(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", 12345, out));
    EXPECT_TRUE(out.data().isEmpty());

    QBuffer in;
    in.setData("abc");
    in.open(QIODevice::ReadOnly);
    EXPECT_THROW(Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", 12345, in), DbError);
    EXPECT_FALSE(conn.inTransaction()) << "a failed store leaves no transaction open";
}

TEST_P(BlobTest, SourcesOfUnknownOrZeroSizeAreReadToTheirEnd)
{
    const qint64 task = newTask();
    // Past two of PostgreSQL's pieces, one short piece, nothing at all.
    for (const qint64 size : {qint64(9) * 1024 * 1024 + 17, qint64(7), qint64(0)}) {
        SCOPED_TRACE(size);
        const qint64 id = newAttachment(task);
        Stream pipe(size);
        Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, pipe);
        QByteArray expected(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            expected[i] = Stream::byteAt(i);
        EXPECT_TRUE(loaded(id) == expected);
        EXPECT_EQ(Command(conn).selectValue("select count(*) from ATTACHMENTS where ATM_ID = :ID and ATM_BLOB is not null", {id}).toInt(), 1);
    }

    // The kernel's files say they are empty until they are read.
    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    ASSERT_EQ(status.size(), 0);
    const qint64 id = newAttachment(task);
    Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, status);
    const QByteArray stored = loaded(id);
    EXPECT_TRUE(stored.startsWith("Name:")) << stored.left(40).toStdString();
    EXPECT_TRUE(stored.contains("\nPid:"));
}

TEST_P(BlobTest, ASourcePastTheLimitIsRefusedHavingReadOneByteMore)
{
    const qint64 task = newTask();
    const qint64 id = newAttachment(task);
    const qint64 limit = 5 * 1024 * 1024 + 3; // the refusal falls into the second piece
    Stream endless(-1);
    try {
        Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, endless, limit);
        ADD_FAILURE() << "an endless source was stored";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("too large")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::number(limit))) << "names the limit: " << e.text().toStdString();
    }
    EXPECT_EQ(endless.taken, limit + 1);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(Command(conn).selectValue("select count(*) from ATTACHMENTS where ATM_ID = :ID and ATM_BLOB is null", {id}).toInt(), 1)
        << "nothing of it was stored";

    // At the limit exactly, all of it.
    Stream exact(limit);
    Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, exact, limit);
    EXPECT_EQ(Command(conn).selectValue("select length(ATM_BLOB) from ATTACHMENTS where ATM_ID = :ID", {id}).toLongLong(), limit);
}

TEST_P(BlobTest, NothingReadFromASourceThatClaimsContentsIsRefused)
{
    const qint64 id = newAttachment(newTask());
    Hollow hollow;
    try {
        Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, hollow);
        ADD_FAILURE() << "stored empty";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("no data")) << e.text().toStdString();
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(Command(conn).selectValue("select count(*) from ATTACHMENTS where ATM_ID = :ID and ATM_BLOB is null", {id}).toInt(), 1);
}

// SQLite refuses a row past its length limit with "string or blob too big";
// the user reads the limit the program announces. A zero-filled value makes
// the engine's own refusal without a gigabyte in memory.
TEST_P(BlobTest, SQLitesTooBigIsSaidInPlainWordsWithTheAnnouncedLimit)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL's limit is checked before anything is sent";
    // The row's header, the task id and the widest name take up to 1,038 bytes of SQLite's 10^9.
    EXPECT_LE(Blob::maxSize(conn), 1000000000 - 1038);
    const qint64 id = newAttachment(newTask());
    try {
        // The limit once announced: no row holds it.
        Command(conn).execute("update ATTACHMENTS set ATM_BLOB = zeroblob(:N) where ATM_ID = :ID", {1000000000, id});
        ADD_FAILURE() << "the engine took it";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(Blob::tooLarge("The value", Blob::maxSize(conn)))) << e.text().toStdString();
    }
    EXPECT_FALSE(conn.inTransaction());
}

// About 1 GB in memory and on disk; set VELMORA_BIG_TESTS=1 to run it. Beside
// the value stand the widest name the column takes (255 characters of four
// bytes in UTF-8) and the widest task id.
TEST_P(BlobTest, TheAnnouncedLimitFitsBesideTheWidestRow)
{
    if (!qEnvironmentVariableIsSet("VELMORA_BIG_TESTS"))
        GTEST_SKIP() << "set VELMORA_BIG_TESTS=1 to store a value of the announced limit";
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL's limit leaves room of its own";
    const qint64 task = newTask();
    const qint64 widestTask = std::numeric_limits<qint64>::max();
    Command(conn).execute("update TASKS set TSK_ID = :Big where TSK_ID = :T", {widestTask, task});
    QString widest;
    for (int i = 0; i < 255; ++i)
        widest += QString::fromUcs4(U"\U0001F600", 1);
    const qint64 id = Command(conn).executeInsert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE) values (:T, :N)",
                                                   {widestTask, widest}, "ATM_ID");
    const qint64 limit = Blob::maxSize(conn);
    QTemporaryDir dir;
    QFile source(dir.filePath("limit.bin"));
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    ASSERT_TRUE(source.resize(limit)); // sparse: no disk for the source itself
    ASSERT_TRUE(source.seek(0));
    EXPECT_NO_DB_ERROR(Blob::store(conn, "ATTACHMENTS", "ATM_BLOB", "ATM_ID", id, source));
    EXPECT_EQ(Command(conn).selectValue("select length(ATM_BLOB) from ATTACHMENTS where ATM_ID = :ID", {id}).toLongLong(), limit);
    EXPECT_EQ(Command(conn).selectValue("select length(ATM_ORGFILE) from ATTACHMENTS where ATM_ID = :ID", {id}).toInt(), 255);
}

VELMORA_INSTANTIATE_ENGINES(BlobTest);

} // namespace
