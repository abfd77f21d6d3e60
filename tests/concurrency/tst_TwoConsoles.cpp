/*
 * Two consoles logged in as ANNA on one database are checked, per engine through the instantiation
 * at the end. The fixture's `dm` and `other` open the same row, `other` saves first, and each case
 * checks what `dm`'s save then does. A rule broken against the stored row throws Abort with one
 * message. A row changed meanwhile throws DbError with Dataset::kConflictCode and keeps the edit
 * with the stored values as old ones, so a second post goes through. A deleted row or parent is
 * said as such, and rows are made and read back with the fixture's SQL helpers, outside the
 * program's rules.
 */
#include "data/DataFixture.h"

#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/EngineFailure.h"

#include <QDate>
#include <QElapsedTimer>

// Two consoles on one database, driven one step at a time: the fixture's
// data module and `other`, both logged in as ANNA.
class TwoConsolesTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Without this return, a skipped engine or a failed base login would still go on to log
        // `other` in and insert rows.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Same user as `dm`, so the two consoles differ only in what each has read.
        ASSERT_TRUE(other.Connect(cs(), "ANNA", ""));
        const int prj = project();
        // Every case puts its tasks under this one part.
        partId = part(group(prj));
    }
    // Saves a change of one field in a console's dataset.
    static void save(Dataset *ds, const QString &field, const QVariant &value)
    {
        ds->edit();
        ds->fieldByName(field)->setValue(value);
        ds->post();
    }

    // The console that saves first; the checks are on what `dm` does after it.
    TdmMain other;
    int partId = 0;
};

TEST_P(TwoConsolesTest, RulesCompareWithTheRowsAsStoredNotAsThisConsoleReadThem)
{
    const QDate mar1(2026, 3, 1);
    // The approval date another console set meanwhile holds the issue date back.
    {
        // Worked case: issued on mar1 with no completion date; `other` stores completion at mar1 +
        // 4, then `dm`, still holding no completion date as it read, moves the issue date to mar1
        // + 9. Against its own copy the rule has nothing to compare; against the stored row
        // completion comes before issue, so the post is refused.
        const int t = task(partId, {{}, me, QDateTime(mar1, {})});
        dm.OpenTask(t);
        other.OpenTask(t);
        save(other.Task, "TSK_COMPLETEDATE", QDateTime(mar1.addDays(4), {}));
        dm.Task->edit();
        dm.Task->fieldByName("TSK_ISSUEDATE")->setValue(QDateTime(mar1.addDays(9), {}));
        EXPECT_THROW(dm.Task->post(), Abort);
        EXPECT_EQ(messages.last(), "Completion date cannot be earlier than date issued!");
        // The refused post wrote nothing: the stored issue date is still mar1.
        EXPECT_EQ(value("select TSK_ISSUEDATE from TASKS where TSK_ID = :T", {t}).toDate(), mar1);
    }
    // Hours before an issue date another console moved are refused.
    {
        const int t = task(partId, {{}, me, QDateTime(mar1, {})});
        dm.OpenTask(t);
        dm.SetDateRange(mar1, mar1.addDays(30));
        // Opened while the issue date is still mar1, so this console's own copy would allow an
        // entry on mar1 + 4.
        Dataset *ts = dm.OpenTaskTimesheet(t);
        other.OpenTask(t);
        // The stored issue date becomes mar1 + 9, after the mar1 + 4 of the entry booked below.
        save(other.Task, "TSK_ISSUEDATE", QDateTime(mar1.addDays(9), {}));
        ts->append();
        ts->fieldByName("HOR_TASKID")->setValue(t);
        ts->fieldByName("HOR_DATE")->setValue(mar1.addDays(4));
        ts->fieldByName("HOR_TIME")->setValue(2.0);
        ts->fieldByName("HOR_NOTE")->setValue("n");
        EXPECT_THROW(ts->post(), Abort);
        EXPECT_EQ(messages.last(), "Entering date earlier than date issued!");
        EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T", {t}), 0);
    }
}

TEST_P(TwoConsolesTest, AnEditOfARowAnotherConsoleChangedIsToldShownAndOfferedAgain)
{
    const int t = task(partId, {{}, me});
    const QDate day(2026, 3, 2);
    book(t, me, day, 1.0, "start");
    const int mates = type("BUG");
    const int bob = person("BOB", "bob@old");
    dm.SetDateRange(day, day);
    other.SetDateRange(day, day);
    // One row per kind of record: how a console opens it, the field both consoles change, the
    // query that reads the stored value back, and the label the conflict message gives that field.
    struct Case
    {
        const char *what;
        // Returns the dataset positioned on the row; the People and Types lists are requeried
        // first so each console holds the row as stored at that moment.
        std::function<Dataset *(TdmMain &)> open;
        const char *field;
        // value() returns a single value, so each query must find the row under test; the member's
        // is narrowed to bob's id.
        QString sql;
        const char *label; // as the message names the field
    } cases[] = {
        {"task record", [&](TdmMain &m) { return m.OpenTask(t); }, "TSK_DESC", "select TSK_DESC from TASKS", "Description"},
        {"timesheet entry", [&](TdmMain &m) { return m.OpenTaskTimesheet(t); }, "HOR_NOTE", "select HOR_NOTE from HOURS", "Notes"},
        {"member", [&](TdmMain &m) { m.People->requery(); m.People->locate("PRN_ID", bob); return m.People; }, "PRN_MAIL",
         "select PRN_MAIL from PERSONS where PRN_ID = " + QString::number(bob), "e-mail"},
        {"type", [&](TdmMain &m) { m.Types->requery(); m.Types->locate("TYP_ID", mates); return m.Types; }, "TYP_NAME",
         "select TYP_NAME from Types", "Name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both open before either saves, so both hold the same version of the row.
        Dataset *mine = c.open(dm);
        Dataset *theirs = c.open(other);
        save(theirs, c.field, "THEIRS");
        mine->edit();
        mine->fieldByName(c.field)->setValue("MINE");
        try {
            // Reaching the next line means the post overwrote THEIRS.
            mine->post();
            ADD_FAILURE() << "the other console's save was overwritten unseen";
        } catch (const DbError &e) {
            EXPECT_EQ(e.nativeCode(), Dataset::kConflictCode);
            EXPECT_TRUE(e.text().contains("changed by another user meanwhile")) << e.text().toStdString();
            // The text lists the stored value on its own line under the field's label, as
            // "\nDescription: THEIRS" for the task.
            EXPECT_TRUE(e.text().contains(QString("\n%1: THEIRS").arg(c.label))) << e.text().toStdString();
        }
        EXPECT_EQ(value(c.sql).toString(), "THEIRS");
        // The edit stays; the stored values are what a cancel brings back.
        ASSERT_TRUE(mine->isEditing());
        EXPECT_EQ(mine->fieldByName(c.field)->asString(), "MINE");
        // The old value is now the stored one, so the second post below is compared against THEIRS
        // and passes.
        EXPECT_EQ(mine->fieldByName(c.field)->oldValue().toString(), "THEIRS");
        // Saved again, knowingly, it replaces them.
        EXPECT_NO_DB_ERROR(mine->post());
        EXPECT_EQ(value(c.sql).toString(), "MINE");
    }
}

TEST_P(TwoConsolesTest, SavingAgainAfterAConflictKeepsTheOtherConsolesChangesOfColumnsLeftAlone)
{
    const int t = task(partId, {{}, me});
    dm.OpenTask(t);
    other.OpenTask(t);
    // Another console changes the estimate and the description, this one only the description.
    other.Task->edit();
    other.Task->fieldByName("TSK_ESTIMATEHOURS")->setValue(7.5);
    other.Task->fieldByName("TSK_DESC")->setValue("theirs");
    other.Task->post();
    dm.Task->edit();
    dm.Task->fieldByName("TSK_DESC")->setValue("mine");
    EXPECT_THROW(dm.Task->post(), DbError);
    // The retry succeeds, and the estimate of 7.5 the other console stored stays, since this
    // console changed only the description.
    EXPECT_NO_DB_ERROR(dm.Task->post());
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {t}).toString(), "mine");
    EXPECT_EQ(value("select TSK_ESTIMATEHOURS from TASKS where TSK_ID = :T", {t}).toDouble(), 7.5);

    // Two consoles storing the same value meet no conflict, and the rest is written.
    dm.OpenTask(t);
    other.OpenTask(t);
    save(other.Task, "TSK_DESC", "same");
    dm.Task->edit();
    dm.Task->fieldByName("TSK_DESC")->setValue("same");
    dm.Task->fieldByName("TSK_ESTIMATEHOURS")->setValue(2.0);
    // The stored description differs from what this console read but equals the value it writes;
    // that is expected to pass without a conflict, with the estimate of 2.0 written as well.
    EXPECT_NO_DB_ERROR(dm.Task->post());
    EXPECT_EQ(value("select TSK_ESTIMATEHOURS from TASKS where TSK_ID = :T", {t}).toDouble(), 2.0);
}

TEST_P(TwoConsolesTest, TheDailyLimitCountsAnEntryAsItWillBeStoredWhicheverConsoleSavesFirst)
{
    // Entry "m" holds 2 hours on `from`; `to` holds 20 hours. One console
    // raises m to 10 hours, the other, still holding the old row, moves it
    // to `to`: only the first save fits.
    const QDate from(2026, 4, 1), to(2026, 4, 2);
    // Worked numbers: `to` holds 20 hours. Raised first, `other` makes m 10 hours on `from`; `dm`
    // then moves its copy to `to`, and the stored 10 give 30 there, over 24, where its read 2
    // would give 22. Moved first, m is 2 hours on `to` (22 in all); `dm` raises its copy to 10,
    // still on `from` as it read, but stored on `to` that is 30. Either way the second save is
    // refused.
    const int t = task(partId, {{}, me});
    book(t, me, to, 20, "full");
    const QString limit = "Trying to alocate more than 24 hours for ANNA";
    const std::function<void(Dataset *)> raise = [](Dataset *ts) { ts->fieldByName("HOR_TIME")->setValue(10.0); };
    const std::function<void(Dataset *)> move = [&](Dataset *ts) { ts->fieldByName("HOR_DATE")->setValue(to); };
    for (bool raiseFirst : {true, false}) {
        SCOPED_TRACE(raiseFirst ? "raised first" : "moved first");
        // A fresh m each round, deleted at the end of the round.
        const int m = book(t, me, from, 2, "m");
        Dataset *mine = nullptr, *theirs = nullptr;
        for (TdmMain *console : {&dm, &other}) {
            console->SetDateRange(from, to);
            console->OpenTask(t);
            Dataset *ts = console->OpenTaskTimesheet(t);
            // Each console's timesheet must hold m, its copy as read before either save.
            ASSERT_TRUE(ts && ts->locate("HOR_ID", m));
            (console == &dm ? mine : theirs) = ts;
        }
        theirs->edit();
        (raiseFirst ? raise : move)(theirs);
        EXPECT_NO_DB_ERROR(theirs->post());
        // Cleared so that only the refusal's own message is compared.
        messages.clear();
        mine->edit();
        (raiseFirst ? move : raise)(mine);
        EXPECT_THROW(mine->post(), Abort);
        // Exactly the daily-limit message, not a conflict.
        EXPECT_EQ(messages.texts(), QStringList{limit});
        EXPECT_TRUE(mine->isEditing()) << "kept for correction";
        mine->cancel();
        // Whichever save got in, `to` holds at most 24 hours.
        EXPECT_LE(value("select sum(HOR_TIME) from HOURS where HOR_DATE = :D", {to}).toDouble(), 24.0);
        // With m gone, the next round starts again from 2 hours on `from` and 20 on `to`.
        sql().execute("delete from HOURS where HOR_ID = :M", {m});
    }
}

TEST_P(TwoConsolesTest, LoweringAnEntryAnotherConsoleRaisedSaysItChangedNotThatTheDayIsFull)
{
    // The day holds 14 hours besides the entry of 8; another console raises
    // it to 10 (24 in all), this one lowers the 8 it read to 9.
    const QDate day(2026, 4, 6);
    // Worked numbers: 14 + 8 = 22 hours; `other` raises m to 10, storing 24; `dm` changes its copy
    // from the 8 it read to 9, which lowers the stored 10. The expected outcome is a conflict
    // naming the stored 10, not the full-day refusal; saved again, 14 + 9 = 23 fits.
    const int t = task(partId, {{}, me});
    book(t, me, day, 14, "others");
    const int m = book(t, me, day, 8, "m");
    for (TdmMain *console : {&dm, &other}) {
        console->SetDateRange(day, day);
        console->OpenTask(t);
        ASSERT_TRUE(console->OpenTaskTimesheet(t)->locate("HOR_ID", m));
    }
    save(other.TaskTimesheet, "HOR_TIME", 10.0);
    messages.clear();
    dm.TaskTimesheet->edit();
    dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(9.0);
    try {
        dm.TaskTimesheet->post();
        ADD_FAILURE() << "saved over the other console's hours unseen";
    } catch (const Abort &) {
        ADD_FAILURE() << "refused: " << messages.last().toStdString();
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeCode(), Dataset::kConflictCode);
        // The stored hours appear on a line of their own, as "Hours: 10".
        EXPECT_TRUE(e.text().contains("\nHours: 10\n")) << e.text().toStdString();
    }
    // Saved again knowingly, the 9 hours fit.
    EXPECT_NO_DB_ERROR(dm.TaskTimesheet->post());
    EXPECT_DOUBLE_EQ(value("select HOR_TIME from HOURS where HOR_ID = :M", {m}).toDouble(), 9.0);
}

TEST_P(TwoConsolesTest, AnEditOfARowAnotherConsoleDeletedSaysSo)
{
    const int t = task(partId, {{}, me});
    dm.OpenTask(t);
    // Deleted straight in SQL, as another console's delete would leave the table.
    sql().execute("delete from TASKS where TSK_ID = :T", {t});
    dm.Task->edit();
    dm.Task->fieldByName("TSK_DESC")->setValue("gone");
    try {
        dm.Task->post();
        ADD_FAILURE() << "saved a deleted row";
    } catch (const DbError &e) {
        // A code of its own, apart from kConflictCode, for a row that is gone.
        EXPECT_EQ(e.nativeCode(), Dataset::kDeletedCode);
        EXPECT_TRUE(e.text().contains("deleted it meanwhile"));
    }
}

TEST_P(TwoConsolesTest, AddingToAPartAnotherConsoleDeletedSaysSoInPlainWordsFirst)
{
    const int doomed = part(group(project("Q")), "D");
    other.DeletePart(doomed);
    messages.clear();
    // The create returns 0, its first message says in plain words what happened, and no task is
    // stored under the part.
    EXPECT_EQ(dm.CreateTask(doomed, "late"), 0);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("The change refers to an item another user deleted meanwhile"))
        << messages.last().toStdString();
    EXPECT_EQ(count("select count(*) from TASKS where TSK_PARTID = :P", {doomed}), 0);
}

TEST_P(TwoConsolesTest, ASaveWaitsForAnotherConsolesWriteThenSaysBusyAndKeepsTheTyping)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "the server engine waits for row locks instead";
    const int t = task(partId, {{}, me});
    dm.OpenTask(t);
    Connection holder;
    holder.setConnectionString(cs());
    holder.open();
    holder.begin(); // another console in the middle of a write
    dm.Task->edit();
    dm.Task->fieldByName("TSK_DESC")->setValue("typed");
    QElapsedTimer clock;
    clock.start();
    try {
        // The post waits out the busy timeout before it throws.
        dm.Task->post();
        ADD_FAILURE() << "saved past another console's write lock";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().startsWith(EngineFailure::busy())) << e.text().toStdString();
    }
    // At least the busy timeout, with 200 ms of slack.
    EXPECT_GE(clock.elapsed(), Connection::kBusyTimeoutMs - 200);
    EXPECT_TRUE(dm.Task->isEditing());
    EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "typed");
    // Once the holder rolls back, the kept edit posts as typed.
    holder.rollback();
    EXPECT_NO_DB_ERROR(dm.Task->post());
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {t}).toString(), "typed");
}

// Instantiates this fixture's TEST_P cases; engine() inside each tells which engine the run has.
VELMORA_INSTANTIATE_ENGINES(TwoConsolesTest);
