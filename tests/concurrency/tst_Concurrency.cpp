/*
 * Runs several consoles as separate worker processes against one database and checks that saves
 * which meet keep the hours rules and lose no edit. Each test seeds rows through its own
 * connection, logged in as ANNA, and passes the worker role, timing and seeded ids to
 * Workers::run. It then uses parse to flatten every worker's output lines into Line records. The
 * checks weigh those per-save results against what the database holds afterwards. The worker case
 * does its work only when the binary is started again as a worker; in a normal run it is skipped.
 */
#include "TestDb.h"
#include "Workers.h"

#include "db/Command.h"
#include "db/Connection.h"

#include <QDate>
#include <QHash>

#include <gtest/gtest.h>

// The body of a worker process: skipped when the binary runs as the test.
TEST(ConcurrencyWorker, Run)
{
    // Returns false in the test run itself, so the skip fires; in a worker process the environment
    // names a role and the body runs.
    if (!Workers::runWorkerFromEnvironment())
        GTEST_SKIP() << "runs only as a worker of the concurrency cases";
}

namespace {

// One output line with its fields taken by position: round, the value read, the value written and
// the save's result.
struct Line
{
    int round = 0;
    QString read, written, result;
};

// Splits each line on single spaces. A missing field reads as an empty string and a non-numeric
// round as 0, so a short line still yields a Line. All workers' lines are merged into one list in
// worker order.
QList<Line> parse(const QList<QStringList> &outputs)
{
    QList<Line> lines;
    for (const QStringList &worker : outputs)
        for (const QString &text : worker) {
            const QStringList p = text.split(QLatin1Char(' '));
            lines.append({p.value(0).toInt(), p.value(1), p.value(2), p.value(3)});
        }
    return lines;
}

class ConcurrencyTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped engine or a fatal failure in the base fixture leaves conn unopened; gtest then
        // does not run the test body.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn.setConnectionString(cs());
        conn.open("ANNA", "");
    }
    Command sql() { return Command(conn); }
    // Returns the value the insert generated in column id, narrowed to int.
    int insert(const QString &text, const QVariantList &values, const QString &id)
    {
        return int(sql().executeInsert(text, values, id));
    }
    // A member ANNA with a task assigned to her.
    int annasTask()
    {
        // Also sets anna, which book uses as the person of every entry, so annasTask must run
        // before book.
        anna = insert("insert into PERSONS (PRN_NAME) values ('ANNA')", {}, "PRN_ID");
        const int prj = insert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID");
        const int grp = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {prj}, "GRP_ID");
        const int prt = insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {grp}, "PRT_ID");
        // The description starts as 'start', the head of the chain that lostEdits walks in the
        // edit test.
        return insert("insert into TASKS (TSK_PARTID, TSK_DESC, TSK_CURASSIGNID, TSK_COMPLETE) values (:P, 'start', :A, 0)",
                      {prt, anna}, "TSK_ID");
    }
    int book(int task, const QDate &day, double hours, const QString &note)
    {
        return insert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, :H, :P, :N)",
                      {task, day, hours, anna, note}, "HOR_ID");
    }

    Connection conn;
    int anna = 0;
};

// Successful saves of one value must form one chain from the first value to
// the stored one, each having read what it replaced: else a save was lost unseen.
int lostEdits(const QList<Line> &saves, const QString &first, const QString &stored)
{
    // Maps each value read to the value written over it. A second save that read the same value
    // means one of the two replaced the other unseen.
    QHash<QString, QString> next;
    int lost = 0;
    for (const Line &l : saves) {
        if (next.contains(l.read))
            ++lost; // two saves replaced the same value
        next.insert(l.read, l.written);
    }
    // Walks the chain from first; steps is capped at the save count so a cycle cannot loop
    // forever. Example: saves start→a, a→b, c→d with b stored walk start→a→b in 2 steps against 3
    // keys, so one loss is counted.
    QString v = first;
    int steps = 0;
    while (next.contains(v) && steps <= saves.size()) {
        v = next.value(v);
        ++steps;
    }
    if (v != stored || steps != next.size())
        ++lost;
    return lost;
}

} // namespace

TEST_P(ConcurrencyTest, ThreeConsolesBookingOnAFullDayNeverPassTwentyFourHours)
{
    const int task = annasTask();
    const int rounds = 60;
    const QDate first(2026, 3, 1);
    // Each round's day is seeded with 20 hours, one day per round from first; the workers are
    // given the task and the first day.
    for (int d = 0; d < rounds; ++d)
        book(task, first.addDays(d), 20.0, "x");

    // Three workers save every 50 ms and print one line per round, hence 3 * rounds lines.
    const QList<Line> lines = parse(Workers::run({"book", cs(), 3, rounds, 50, {QString::number(task), first.toString(Qt::ISODate)}}));
    ASSERT_EQ(lines.size(), 3 * rounds);
    int ok = 0;
    for (const Line &l : lines) {
        EXPECT_TRUE(l.result == "ok" || l.result == "refused") << l.result.toStdString();
        ok += l.result == "ok";
    }
    // Counts days whose total passes 24 hours; any such day means two bookings were both let
    // through.
    const int over = sql().selectValue("select count(*) from (select HOR_DATE from HOURS group by HOR_DATE "
                                       "having sum(HOR_TIME) > 24) as d").toInt();
    EXPECT_EQ(over, 0);
    // Every day had room for one of the three bookings, and got it.
    EXPECT_EQ(ok, rounds);
    // One seeded row per day plus the single accepted booking gives 2 * rounds rows.
    EXPECT_EQ(sql().selectValue("select count(*) from HOURS").toInt(), 2 * rounds);
}

TEST_P(ConcurrencyTest, TwoConsolesRaisingAndMovingOneEntryAtOnceNeverPassTwentyFourHours)
{
    // One console raises an entry from 2 to 10 hours while another moves it to
    // a day that holds 20: whichever saves second must count the other's change.
    const int task = annasTask();
    const int rounds = 30;
    const QDate first(2026, 3, 1);
    // Round r pairs the 2-hour entry on day 2r with a 20-hour day 2r+1. Raising alone gives 10 and
    // moving alone gives 22, both fine, but both together put 10 on a 20-hour day, which is 30.
    for (int r = 0; r < rounds; ++r) {
        book(task, first.addDays(2 * r), 2.0, "m");
        book(task, first.addDays(2 * r + 1), 20.0, "full");
    }
    const QList<Line> lines =
        parse(Workers::run({"raise-or-move", cs(), 2, rounds, 80, {QString::number(task), first.toString(Qt::ISODate)}}));
    ASSERT_EQ(lines.size(), 2 * rounds);
    QHash<int, int> saved;
    for (const Line &l : lines) {
        EXPECT_TRUE(l.result == "ok" || l.result == "refused") << l.result.toStdString();
        // A round that never appears reads 0 from saved and fails the per-round check.
        saved[l.round] += l.result == "ok";
    }
    const int over = sql().selectValue("select count(*) from (select HOR_DATE from HOURS group by HOR_DATE "
                                       "having sum(HOR_TIME) > 24) as d").toInt();
    EXPECT_EQ(over, 0);
    for (int r = 0; r < rounds; ++r)
        EXPECT_EQ(saved.value(r), 1) << "round " << r << ": one change fits, the other is refused";
}

TEST_P(ConcurrencyTest, ThreeConsolesEditingOneTaskAndOneEntryLoseNoEditUnseen)
{
    const int task = annasTask();
    const QDate day(2026, 3, 2);
    const int entry = book(task, day, 1.0, "start");
    const int rounds = 40;

    const QList<Line> lines = parse(Workers::run({"edit", cs(), 3, rounds, 60, {QString::number(task), day.toString(Qt::ISODate)}}));
    // The count expects two lines per worker per round.
    ASSERT_EQ(lines.size(), 3 * rounds * 2);
    QList<Line> taskSaves, entrySaves;
    int told = 0;
    // l is copied so its read field can be rewritten before it is stored.
    for (Line l : lines) {
        EXPECT_TRUE(l.result == "ok" || l.result == "changed") << l.result.toStdString();
        told += l.result == "changed";
        if (l.result != "ok")
            continue;
        // Reads are tagged with their row; keeping the field after the first colon lets read
        // values match the written values they chain to.
        const bool isTask = l.read.startsWith("task:");
        l.read = l.read.section(':', 1);
        (isTask ? taskSaves : entrySaves).append(l);
    }
    const QString desc = sql().selectValue("select TSK_DESC from TASKS where TSK_ID = :T", {task}).toString();
    const QString note = sql().selectValue("select HOR_NOTE from HOURS where HOR_ID = :H", {entry}).toString();
    EXPECT_EQ(lostEdits(taskSaves, "start", desc), 0);
    EXPECT_EQ(lostEdits(entrySaves, "start", note), 0);
    // Saves met: some were told the row had changed, and each round saved at least once.
    EXPECT_GT(told, 0);
    // At least one accepted save per round for each row.
    EXPECT_GE(taskSaves.size(), rounds);
    EXPECT_GE(entrySaves.size(), rounds);
}

TEST_P(ConcurrencyTest, FirstLoginsAtOnceLeaveOneMember)
{
    const int rounds = 25;
    const QList<Line> lines = parse(Workers::run({"login", cs(), 3, rounds, 200, {}}));
    int counted = 0;
    for (const Line &l : lines) {
        // Lines reading "members" carry the member count in written; every other line must report
        // ok.
        if (l.read == "members") {
            ++counted;
            EXPECT_EQ(l.written, "1") << "round " << l.round;
        } else {
            EXPECT_EQ(l.result, "ok") << "round " << l.round;
        }
    }
    EXPECT_EQ(counted, rounds);
}

VELMORA_INSTANTIATE_ENGINES(ConcurrencyTest);
