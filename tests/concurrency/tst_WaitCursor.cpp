#include "data/DataFixture.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/EngineFailure.h"
#include "ui/widgets/DataSource.h"

#include <QDir>
#include <QFile>

#include <functional>

// The data module's operations while another console holds the write lock:
// each waits under the wait cursor, says why while it still shows, leaves the
// database as it was and no cursor behind; once the lock is gone each goes through.
class WaitCursorTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Short waits keep the cases quick; how long a wait lasts is tested elsewhere.
        dm.connection()->setBusyTimeout(200);
        dm.connection()->setStatementTimeout(1);
        ASSERT_TRUE(dm.Connect(cs(), "ANNA", "")) << messages.texts().join("\n").toStdString();
        projectId = project();
        partId = part(group(projectId));
        taskId = task(partId, {{}, me, QDateTime(QDate(2026, 3, 1), {})});
        sparePartId = part(group(projectId, "G2"), "spare");
        task(sparePartId);
        file = QDir(db().folder()).filePath("notes.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("some notes");
        f.close();
        attachmentId = dm.AddAttachment(file, taskId);
        ASSERT_NE(attachmentId, 0);
    }

    // Another console in the middle of a write: SQLite's write lock, or on
    // the server every table locked against writers (readers pass).
    void holdWriteLock()
    {
        holder.setConnectionString(cs());
        holder.open();
        holder.begin();
        if (engine() == Engine::PostgreSQL)
            Command(holder).execute("lock table PROJECTS, GROUPS, PARTS, TASKS, HOURS, ATTACHMENTS in exclusive mode");
    }

    // As the timesheet grid books: the row is started and filled, the save
    // goes through the data source. A refused row stays for the next try.
    bool bookHours()
    {
        Dataset *ts = dm.TaskTimesheet;
        if (!ts->isEditing()) {
            ts->append();
            ts->fieldByName("HOR_TASKID")->setValue(taskId);
            ts->fieldByName("HOR_DATE")->setValue(QDate(2026, 3, 2));
            ts->fieldByName("HOR_TIME")->setValue(2.5);
            ts->fieldByName("HOR_NOTE")->setValue("review");
        }
        return DataSource::attempt([ts] { ts->post(); });
    }

    Connection holder;
    int projectId = 0, partId = 0, taskId = 0, sparePartId = 0, attachmentId = 0;
    QString file;
};

TEST_P(WaitCursorTest, AnOperationWaitingForAnotherConsoleShowsTheWaitCursorUntilItEndsHoweverItEnds)
{
    dm.SetDateRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(dm.OpenTask(taskId));
    ASSERT_TRUE(dm.OpenTaskTimesheet(taskId));
    const struct
    {
        const char *what;
        std::function<bool()> run;
    } cases[] = {
        {"create a group", [&] { return dm.CreateGroup(projectId, "new group") != 0; }},
        {"create a task", [&] { return dm.CreateTask(partId, "new task") != 0; }},
        {"rename a part", [&] { return dm.RenamePart(partId, "renamed", "T"); }},
        {"delete a part with its tasks", [&] { return dm.DeletePart(sparePartId); }},
        {"book hours", [&] { return bookHours(); }},
        {"attach a file", [&] { return dm.AddAttachment(file, taskId) != 0; }},
        {"remove an attachment", [&] { return dm.DeleteAttachment(attachmentId); }},
    };
    const QString said = engine() == Engine::SQLite ? EngineFailure::busy() : EngineFailure::noAnswer(1);

    holdWriteLock();
    const QString before = snapshot();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CursorAtMessage seen;
        EXPECT_FALSE(c.run()) << "done past another console's write";
        ASSERT_EQ(seen.shown.size(), 1) << seen.texts().join("\n").toStdString();
        EXPECT_TRUE(seen.last().startsWith(said)) << seen.last().toStdString();
        EXPECT_EQ(seen.cursors, QList<Qt::CursorShape>{Qt::WaitCursor}) << "the failure is shown while the wait cursor is up";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a cursor was left stuck";
    }
    EXPECT_EQ(snapshot(), before);

    holder.rollback();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CursorAtMessage seen;
        EXPECT_TRUE(c.run()) << seen.texts().join("\n").toStdString();
        EXPECT_TRUE(seen.shown.isEmpty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a cursor was left stuck";
    }
    EXPECT_EQ(count("select count(*) from PARTS where PRT_ID = :P", {sparePartId}), 0);
    EXPECT_EQ(value("select sum(HOR_TIME) from HOURS where HOR_TASKID = :T", {taskId}).toDouble(), 2.5);
    EXPECT_EQ(count("select count(*) from ATTACHMENTS where ATM_ID = :A", {attachmentId}), 0);
}

VELMORA_INSTANTIATE_ENGINES(WaitCursorTest);
