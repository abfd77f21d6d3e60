/*
 * The data module's attachment calls are checked per engine. AddAttachment reads a file into a new
 * ATTACHMENTS row of a task and returns its id, or 0 when refused. SaveAttachmentToFile writes a
 * row's contents to a path and returns whether it did, and the Open*Attachments calls list the
 * rows under a task, part or group. The fixture makes a fresh task for each case, with helpers
 * that write input files under the test database's folder, read them back and list a dataset's
 * names. Cases run from names and bytes that must survive unchanged, through refusals that leave
 * no row and no file, to sizes from empty to more than the engine holds and sources whose size is
 * unknown until read.
 */
#include "DataFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <sys/stat.h>
#include <thread>


namespace {

// Each case gets one task under one part of one group, made fresh for it.
class AttachmentsTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        groupId = group(project());
        partId = part(groupId);
        taskId = task(partId);
    }
    // Creates the folders on the way, so in/folder/ names land in a subfolder; the file is closed
    // when f goes out of scope, before the caller uses the path. A failed open counts as a
    // failure, yet the case goes on with a path that names no file.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(db().folder()).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that can't be opened reads as a marker text, so a missing copy fails even where the
    // expected contents are empty.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Byte i is i * 7 mod 256; 7 and 256 share no factor, so each run of 256 bytes holds every
    // byte value once, 16 runs in all.
    static QByteArray everyByte()
    {
        QByteArray b;
        for (int i = 0; i < 4096; ++i)
            b.append(char(i * 7 % 256));
        return b;
    }
    // Walks the whole dataset, moving its cursor, and sorts the names so the listing's order
    // doesn't matter.
    static QStringList names(Dataset *ds)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName("ATM_ORGFILE")->asString();
        out.sort();
        return out;
    }

    int groupId = 0, partId = 0, taskId = 0;
};

TEST_P(AttachmentsTest, AFileIsStoredUnderItsNameAndWrittenBackIdentical)
{
    // A CRLF text, every byte value, zero bytes, and a name with a quote, a percent sign, a
    // semicolon and a double dash: each must come back byte for byte.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"report.txt", "first line\r\nsecond\n"},
        {"binary.bin", everyByte()},
        {"empty.dat", QByteArray("", 0)},
        {"O'Brien 100% ;--.txt", "x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Read from a subfolder, so the stored name checked below shows that the folder is
        // dropped.
        const QString source = write(QString("in/folder/") + c.name, c.bytes);
        const int id = dm.AddAttachment(source, taskId);
        ASSERT_GT(id, 0) << messages.last().toStdString();
        EXPECT_EQ(value("select ATM_ORGFILE from ATTACHMENTS where ATM_ID = :ID", {id}).toString(), c.name);
        EXPECT_EQ(value("select ATM_TASKID from ATTACHMENTS where ATM_ID = :ID", {id}).toInt(), taskId);
        // An empty file is stored as an empty value, not NULL.
        EXPECT_EQ(count("select count(*) from ATTACHMENTS where ATM_ID = :ID and ATM_BLOB is not null", {id}), 1)
            << "stored as contents, also when empty";
        // count() only reads one value as an int, here the stored length: 4096 for binary.bin, 0
        // for empty.dat.
        EXPECT_EQ(count("select length(ATM_BLOB) from ATTACHMENTS where ATM_ID = :ID", {id}), c.bytes.size());

        const QString copy = QDir(db().folder()).filePath(QString("out-") + c.name);
        ASSERT_TRUE(dm.SaveAttachmentToFile(copy, id));
        EXPECT_EQ(read(copy), c.bytes);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(AttachmentsTest, TheSameFileTwiceMakesTwoAttachments)
{
    const QString source = write("report.txt", "abc");
    const int first = dm.AddAttachment(source, taskId);
    const int second = dm.AddAttachment(source, taskId);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // OpenTaskAttachments returns the module's TaskAttachments dataset, now listing this task's
    // rows.
    ASSERT_EQ(dm.OpenTaskAttachments(taskId), dm.TaskAttachments);
    EXPECT_EQ(names(dm.TaskAttachments), QStringList({"report.txt", "report.txt"}));
}

TEST_P(AttachmentsTest, AnUnreadableFileAddsNoRow)
{
    const QString missing = QDir(db().folder()).filePath("gone.txt");
    // 0, and one error titled Velmora that names the file.
    EXPECT_EQ(dm.AddAttachment(missing, taskId), 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(messages.shown[0].title, "Velmora");
    EXPECT_TRUE(messages.shown[0].text.contains("gone.txt"));
    // A folder exists, yet it is refused like a missing file.
    EXPECT_EQ(dm.AddAttachment(db().folder(), taskId), 0) << "a folder is not a file";
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);

    // A task that is gone refuses the row, and nothing is half stored.
    messages.clear();
    // No task has that id in this database, which holds only the fixture's one task.
    EXPECT_EQ(dm.AddAttachment(write("a.txt", "abc"), taskId + 1000), 0);
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);
}

TEST_P(AttachmentsTest, SavingReplacesTheWholeFileOrLeavesItAlone)
{
    const int id = dm.AddAttachment(write("short.txt", "new"), taskId);
    ASSERT_GT(id, 0);
    const QString target = write("target.txt", "an older and much longer content");
    // The longer target is replaced whole: saving "new" over it must leave nothing of the old text
    // behind.
    ASSERT_TRUE(dm.SaveAttachmentToFile(target, id));
    EXPECT_EQ(read(target), "new") << "no tail of the old file remains";

    // Deleted by another member meanwhile: false, and the user's file stays.
    write("target.txt", "keep me");
    ASSERT_TRUE(dm.DeleteAttachment(id));
    EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);
    // The row is gone: false, with the existing file untouched and, below, no file made where none
    // was.
    EXPECT_FALSE(dm.SaveAttachmentToFile(target, id));
    EXPECT_EQ(read(target), "keep me");
    const QString notCreated = QDir(db().folder()).filePath("never.txt");
    EXPECT_FALSE(dm.SaveAttachmentToFile(notCreated, id));
    EXPECT_FALSE(QFile::exists(notCreated));
    // A missing row is told by the return value only, with no message.
    EXPECT_TRUE(messages.shown.isEmpty());

    // A place that cannot be written is reported.
    const int again = dm.AddAttachment(write("short.txt", "new"), taskId);
    // A folder that doesn't exist gives false and one error message.
    EXPECT_FALSE(dm.SaveAttachmentToFile(QDir(db().folder()).filePath("no/such/folder/x.txt"), again));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
}

TEST_P(AttachmentsTest, ListingsShowEachAttachmentOfTheNodeOnce)
{
    const int otherPart = part(groupId, "SECOND");
    const int otherGroup = group(project("ELSEWHERE"));
    for (int i = 0; i < 5; ++i)
        part(otherGroup, QString("FILLER %1").arg(i)); // many parts: an unjoined table would repeat rows
    // sibling shares the task's part, far is in another part of the same group, foreign is in
    // another project.
    const int sibling = task(partId), far = task(otherPart), foreign = task(part(otherGroup));
    dm.AddAttachment(write("a.txt", "a"), taskId);
    dm.AddAttachment(write("b.txt", "b"), sibling);
    dm.AddAttachment(write("c.txt", "c"), far);
    dm.AddAttachment(write("d.txt", "d"), foreign);

    // Each level lists only what lies under it: the task a, the part a and b, the group a, b and
    // c; d appears in none.
    ASSERT_EQ(dm.OpenTaskAttachments(taskId), dm.TaskAttachments);
    EXPECT_EQ(names(dm.TaskAttachments), QStringList({"a.txt"}));
    ASSERT_EQ(dm.OpenPartAttachments(partId), dm.PartAttachments);
    EXPECT_EQ(names(dm.PartAttachments), QStringList({"a.txt", "b.txt"}));
    ASSERT_EQ(dm.OpenGroupAttachments(groupId), dm.GroupAttachments);
    EXPECT_EQ(names(dm.GroupAttachments), QStringList({"a.txt", "b.txt", "c.txt"}));
    // Listings carry only the id and the name, not the contents.
    for (Dataset *ds : {dm.TaskAttachments, dm.PartAttachments, dm.GroupAttachments}) {
        QStringList columns;
        for (const Field *f : ds->fields())
            columns << f->name().toUpper();
        EXPECT_EQ(columns, QStringList({"ATM_ID", "ATM_ORGFILE"})) << ds->name().toStdString();
    }

    // After a disconnect every Open call returns nullptr, without a message.
    dm.Disconnect();
    EXPECT_EQ(dm.OpenTaskAttachments(taskId), nullptr);
    EXPECT_EQ(dm.OpenPartAttachments(partId), nullptr);
    EXPECT_EQ(dm.OpenGroupAttachments(groupId), nullptr);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// 100 MB through the database and back; set VELMORA_BIG_TESTS=1 to run it.
// Prints the peak resident memory of storing and of reading back, which is what the case is for.
TEST_P(AttachmentsTest, AHundredMegabyteFileRoundTrips)
{
    if (!qEnvironmentVariableIsSet("VELMORA_BIG_TESTS"))
        GTEST_SKIP() << "set VELMORA_BIG_TESTS=1 to run the 100 MB attachment";
    // 100 MiB, that is 104,857,600 bytes.
    const qsizetype size = 100 * 1024 * 1024;
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    // Filled as 32-bit words, size / 4 = 26,214,400 of them; the fixed seed gives the same bytes
    // on each run.
    gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    const QString source = write("big.bin", bytes);
    // Only the digest stays, so the peak below is the program's own.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // Frees the buffer before any peak is measured.
    bytes = QByteArray();
    // An empty result on failure, which never equals a 32-byte SHA-256 digest.
    auto digestOf = [](const QString &path) {
        QFile f(path);
        QCryptographicHash h(QCryptographicHash::Sha256);
        return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
    };
    const QString copy = QDir(db().folder()).filePath("big-copy.bin");

    // Peak resident memory of each step, in MB; Linux resets the peak on request.
    auto resetPeak = [] {
        QFile f("/proc/self/clear_refs");
        // False where the file can't be written; the peaks below then include whatever came
        // before.
        return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
    };
    // Reads VmHWM, given in kB: "VmHWM:  204800 kB" gives 204800 / 1024 = 200 MB; -1 when no such
    // line is found.
    auto peakMb = [] {
        QFile f("/proc/self/status");
        f.open(QIODevice::ReadOnly);
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
        return -1L;
    };
    // Comma operator: the peak is reset, then read as the starting level.
    const long before = (resetPeak(), peakMb());

    QElapsedTimer timer;
    timer.start();
    const int id = dm.AddAttachment(source, taskId);
    ASSERT_GT(id, 0) << messages.last().toStdString();
    // restart() returns the store time and starts timing the read back.
    const qint64 stored = timer.restart();
    const long storePeak = peakMb();
    // Reset so the read-back peak is that step's alone.
    resetPeak();
    ASSERT_TRUE(dm.SaveAttachmentToFile(copy, id)) << messages.last().toStdString();
    const qint64 readBack = timer.elapsed();
    const long readPeak = peakMb();
    EXPECT_EQ(QFileInfo(copy).size(), size);
    EXPECT_TRUE(digestOf(copy) == digest);

    std::printf("[ 100 MB  ] %s: resident before %ld MB; store %lld ms, peak %ld MB; read back %lld ms, peak %ld MB\n",
                engine() == Engine::SQLite ? "SQLite" : "PostgreSQL", before, static_cast<long long>(stored), storePeak,
                static_cast<long long>(readBack), readPeak);
}

TEST_P(AttachmentsTest, AFileLargerThanTheEngineHoldsIsRefusedBeforeItIsRead)
{
    // Sparse files: their size costs neither disk nor time, and nothing of them may be read.
    for (const qint64 size : {qint64(1100) * 1000 * 1000, qint64(2200) * 1000 * 1000}) {
        // Both sizes are over a billion bytes; the second, 2.2 billion, is past 2^31 - 1 =
        // 2,147,483,647, the first is below it.
        SCOPED_TRACE(size);
        const QString path = QDir(db().folder()).filePath(QString("huge-%1.bin").arg(size));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // resize() makes the file that long without writing its data.
            ASSERT_TRUE(f.resize(size));
        }
        messages.clear();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(dm.AddAttachment(path, taskId), 0);
        // A refusal made from the size alone returns well within 20 s.
        EXPECT_LT(timer.elapsed(), 20000) << "refused up front, not after reading";
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, "error");
        EXPECT_TRUE(messages.last().contains("too large")) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains("at most")) << "names the limit: " << messages.last().toStdString();
        EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);
        // Removed each round so no sparse file stays in the folder.
        QFile::remove(path);
    }
}

TEST_P(AttachmentsTest, ARoleThatMayNotCreateTemporaryTablesStillAttachesFiles)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite stores a value whole, with no scratch table";
    const QString database = value("select current_database()").toString();
    // Revoked from public and from the current role, so neither one grants temporary tables.
    db().exec(QString("revoke temporary on database %1 from public").arg(database));
    db().exec(QString("revoke temporary on database %1 from current_user").arg(database));
    // Logging in again opens a new session, which sees the revoked right.
    ASSERT_TRUE(dm.Connect(cs(), "ANNA", "")); // a new session sees the revoked right
    ASSERT_FALSE(value("select has_database_privilege(current_database(), 'TEMPORARY')").toBool());

    // Several pieces, the last one short.
    QByteArray bytes(9 * 1024 * 1024 + 123, Qt::Uninitialized);
    // Byte i is i * 31 mod 251, so the pattern repeats every 251 bytes.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    // The 9 MiB + 123 byte contents and an empty file, each stored and written back unchanged.
    for (const QByteArray &contents : {bytes, QByteArray("", 0)}) {
        const QString source = write(QString("in-%1.bin").arg(contents.size()), contents);
        messages.clear();
        const int id = dm.AddAttachment(source, taskId);
        ASSERT_GT(id, 0) << messages.last().toStdString();
        const QString copy = QDir(db().folder()).filePath(QString("out-%1.bin").arg(contents.size()));
        ASSERT_TRUE(dm.SaveAttachmentToFile(copy, id)) << messages.last().toStdString();
        EXPECT_TRUE(read(copy) == contents);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(AttachmentsTest, APipeAndAKernelFileAreStoredWhole)
{
    // A pipe has no size; its writer runs beside the program, as a shell's would.
    QByteArray piped(9 * 1024 * 1024 + 5, Qt::Uninitialized); // past two of PostgreSQL's pieces
    // Byte i is i * 13 mod 253.
    for (int i = 0; i < piped.size(); ++i)
        piped[i] = char(i * 13 % 253);
    const QString fifo = QDir(db().folder()).filePath("pipe");
    // A FIFO that only this user may read or write; mkfifo returns 0 on success.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A reader that stops early fails the writer's write rather than the test program.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while AddAttachment reads on this one.
    std::thread writer([&] {
        QFile out(fifo);
        if (out.open(QIODevice::WriteOnly))
            out.write(piped);
    });
    const int fromPipe = dm.AddAttachment(fifo, taskId);
    // Joined only after the read returns; the writer ends once the reader has taken all it wrote
    // or has closed its end.
    writer.join();
    // The earlier SIGPIPE handler is put back.
    std::signal(SIGPIPE, previous);
    ASSERT_GT(fromPipe, 0) << messages.last().toStdString();
    const QString copy = QDir(db().folder()).filePath("pipe-copy");
    ASSERT_TRUE(dm.SaveAttachmentToFile(copy, fromPipe));
    // A pipe reports no size, so the stored length shows that everything was read to its end.
    EXPECT_TRUE(read(copy) == piped) << "stored " << QFileInfo(copy).size() << " bytes";

    // Its size reads as 0 until it is read.
    ASSERT_EQ(QFileInfo("/proc/self/status").size(), 0);
    // Its size reads as 0, so the contents must be taken by reading, not sized up front.
    const int fromProc = dm.AddAttachment("/proc/self/status", taskId);
    ASSERT_GT(fromProc, 0) << messages.last().toStdString();
    // The stored name is the last part of the path.
    EXPECT_EQ(value("select ATM_ORGFILE from ATTACHMENTS where ATM_ID = :ID", {fromProc}).toString(), "status");
    ASSERT_TRUE(dm.SaveAttachmentToFile(copy, fromProc));
    // On Linux /proc/self/status begins with a Name: line, so the copy shows that its real
    // contents were stored.
    EXPECT_TRUE(read(copy).startsWith("Name:")) << read(copy).left(40).toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(AttachmentsTest);

} // namespace
