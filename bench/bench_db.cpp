// The access layer and the data module on a large team database: 10,000 tasks,
// 40 members and three months of bookings (SQLite; PostgreSQL when
// VELMORA_BENCH_PG names an empty database).
#include "BenchDatabase.h"
#include "DemoData.h"
#include "data/MainDM.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Schema.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Filled once by prepareDatabase before any case runs. Every Session, and the data module in
// BM_StatusFigures and BM_Connect, connects with it.
QString g_connectionString;

// main calls this after benchmark::Initialize and before RunSpecifiedBenchmarks, so the database
// exists before the first case. Passing true lets VELMORA_BENCH_PG choose a server.
void prepareDatabase()
{
    // Static, so the directory and the SQLite file in it last until the program exits. A local
    // QTemporaryDir would delete the file when this function returns.
    static QTemporaryDir dir;
    g_connectionString = prepareBenchDatabase(dir, DemoData::Size{}, true);
}

struct Session
{
    Connection connection;
    // The connection string must be set before open, so both happen here. Each case gets its own
    // connection.
    Session()
    {
        connection.setConnectionString(g_connectionString);
        connection.open();
    }
    // Runs a one-value query on this session's connection. The cases use it to pick the lowest
    // group id or the first person name.
    QVariant value(const QString &sql) { return Command(connection).selectValue(sql); }
};

// A group's timesheet: the widest listing a member opens.
void BM_OpenGroupTimesheet(benchmark::State &state)
{
    Session s;
    // Picking the lowest id makes the case read a group that exists in the generated data.
    const QVariant group = s.value(QStringLiteral("select min(GRP_ID) from GROUPS"));
    Dataset ds(&s.connection, QStringLiteral("GroupTimesheet"));
    ds.setSql(QStringLiteral("select HOR_ID, HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE\n"
                             "from PARTS, TASKS, HOURS\nwhere HOR_TASKID = TSK_ID\nand TSK_PARTID = PRT_ID\n"
                             "and PRT_GROUPID = :GroupID\nand HOR_DATE between :DateFrom and :DateTo\n"
                             "order by HOR_DATE desc, HOR_PERSONID, HOR_TASKID"));
    ds.setParameter(QStringLiteral("GroupID"), group);
    ds.setParameter(QStringLiteral("DateFrom"), QDate::currentDate().addDays(-90));
    ds.setParameter(QStringLiteral("DateTo"), QDate::currentDate());
    // The parameters are bound once above, so every pass runs the same query over the same 90
    // days.
    for (auto _ : state) {
        ds.openOrRequery();
        benchmark::DoNotOptimize(ds.recordCount());
    }
    // Reports the size of the listing from the last pass.
    state.counters["rows"] = ds.recordCount();
}
BENCHMARK(BM_OpenGroupTimesheet)->Unit(benchmark::kMillisecond);

// Every row's person name through a lookup field, as a grid paints them.
void BM_LookupPersonOverTimesheet(benchmark::State &state)
{
    Session s;
    Dataset people(&s.connection, QStringLiteral("People"));
    people.setTableName(QStringLiteral("PERSONS"), QStringLiteral("PRN_NAME"));
    people.open();
    Dataset hours(&s.connection, QStringLiteral("Hours"));
    hours.setSql(QStringLiteral("select HOR_ID, HOR_PERSONID from HOURS where HOR_DATE between :A and :B"));
    hours.defineField(QStringLiteral("HOR_ID"));
    hours.defineField(QStringLiteral("HOR_PERSONID"));
    // Resolves each HOR_PERSONID against people's PRN_ID to give PRN_NAME.
    const Field *person = hours.defineLookupField(QStringLiteral("Person"), QStringLiteral("HOR_PERSONID"), &people,
                                                  QStringLiteral("PRN_ID"), QStringLiteral("PRN_NAME"), 80);
    hours.setParameter(QStringLiteral("A"), QDate::currentDate().addDays(-14));
    hours.setParameter(QStringLiteral("B"), QDate::currentDate());
    // Both datasets are opened before the loop, so only the lookups are timed.
    hours.open();
    for (auto _ : state) {
        qint64 chars = 0;
        // Summing the string lengths makes each lookup produce its text, so it cannot be skipped.
        for (int r = 0; r < hours.recordCount(); ++r)
            chars += hours.valueAt(r, person).toString().size();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = hours.recordCount();
}
BENCHMARK(BM_LookupPersonOverTimesheet)->Unit(benchmark::kMillisecond);

// The status bar's two figures, refreshed after every saved booking.
void BM_StatusFigures(benchmark::State &state)
{
    TdmMain dm;
    Session s;
    const QString user = s.value(QStringLiteral("select min(PRN_NAME) from PERSONS")).toString();
    // If login fails, the case is skipped with an error and returns before the loop, so it reports
    // no timing.
    if (!dm.Connect(g_connectionString, user, QString())) {
        state.SkipWithError("cannot log in");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(dm.HoursToday());
        benchmark::DoNotOptimize(dm.OpenTaskCount());
    }
}
BENCHMARK(BM_StatusFigures)->Unit(benchmark::kMicrosecond);

// Logging in: the version check and the four whole tables.
void BM_Connect(benchmark::State &state)
{
    Session s;
    const QString user = s.value(QStringLiteral("select min(PRN_NAME) from PERSONS")).toString();
    TdmMain dm;
    // Each pass calls Connect again on the same TdmMain, so every pass after the first logs in on
    // a module that already has a connection.
    for (auto _ : state)
        benchmark::DoNotOptimize(dm.Connect(g_connectionString, user, QString()));
}
BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Initialize removes the benchmark flags it recognises from argc/argv before the cases are
    // run.
    benchmark::Initialize(&argc, argv);
    prepareDatabase();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
