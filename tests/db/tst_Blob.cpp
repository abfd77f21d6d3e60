#include "TestDb.h"

#include "db/Blob.h"
#include "db/Command.h"
#include "db/DbError.h"

#include <QBuffer>
#include <QRandomGenerator>

namespace {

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

VELMORA_INSTANTIATE_ENGINES(BlobTest);

} // namespace
