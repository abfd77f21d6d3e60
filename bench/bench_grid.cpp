// The timesheet grid over a large listing: about 20,000 entries of 90 days
// with the Person looked up by name (SQLite). Binding reads the rows into the
// grid; walking moves the current row through every entry as the arrow keys
// would; painting draws one screen of the grid.
#include "BenchDatabase.h"
#include "DemoData.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Schema.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DbGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

QString g_connectionString;
// Points at main's QTemporaryDir. It is set before prepareDatabase dereferences it, and the
// directory stays until main returns.
QTemporaryDir *g_dir = nullptr;

void prepareDatabase()
{
    DemoData::Size size;
    size.members = 154; // about 20,000 entries in 90 days
    // Passing false keeps this benchmark on SQLite even when VELMORA_BENCH_PG is set.
    g_connectionString = prepareBenchDatabase(*g_dir, size, false);
}

// The data module's timesheet, over everything booked in the last 90 days.
struct Listing
{
    // The datasets take the connection's address, so the connection is declared first. Members are
    // destroyed in reverse order, so the grid, the source and the datasets go before the
    // connection.
    Connection connection;
    Dataset people{&connection, QStringLiteral("People")};
    Dataset hours{&connection, QStringLiteral("Hours")};
    DataSource source;
    DbGrid grid;

    Listing()
    {
        connection.setConnectionString(g_connectionString);
        connection.open();
        people.setTableName(QStringLiteral("PERSONS"), QStringLiteral("PRN_NAME"));
        people.open();
        hours.setSql(QStringLiteral("select HOR_ID, HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE from HOURS "
                                    "where HOR_DATE between :DateFrom and :DateTo order by HOR_DATE desc, HOR_PERSONID"));
        // HOR_ID, HOR_PERSONID and HOR_TASKID are defined but hidden. Only the date, time, person
        // and note have visible flags.
        hours.defineField(QStringLiteral("HOR_ID"))->visible = false;
        hours.defineField(QStringLiteral("HOR_DATE"));
        hours.defineField(QStringLiteral("HOR_TIME"));
        hours.defineLookupField(QStringLiteral("Person"), QStringLiteral("HOR_PERSONID"), &people,
                                QStringLiteral("PRN_ID"), QStringLiteral("PRN_NAME"), 80);
        hours.defineField(QStringLiteral("HOR_NOTE"));
        hours.defineField(QStringLiteral("HOR_PERSONID"))->visible = false;
        hours.defineField(QStringLiteral("HOR_TASKID"))->visible = false;
        // The parameters are positional: DateFrom, then DateTo. Going from -89 days to today,
        // inclusive, covers 90 days.
        hours.setParameters({QDate::currentDate().addDays(-89), QDate::currentDate()});
        // A fixed 900×600 size means every paint covers the same area.
        grid.resize(900, 600);
    }
};

void BM_GridBind(benchmark::State &state)
{
    Listing l;
    l.grid.setDataSource(&l.source);
    for (auto _ : state) {
        // Each pass reruns the query, binds the dataset to the source and lets queued events run.
        // It then unbinds the dataset, so the next pass binds it afresh.
        l.hours.openOrRequery();
        l.source.setDataset(&l.hours);
        QApplication::processEvents();
        l.source.setDataset(nullptr);
    }
    state.counters["rows"] = l.hours.recordCount();
}
BENCHMARK(BM_GridBind)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridWalkEveryRow(benchmark::State &state)
{
    Listing l;
    l.hours.open();
    l.grid.setDataSource(&l.source);
    l.source.setDataset(&l.hours);
    for (auto _ : state) {
        // The dataset stays bound to the grid's source while it walks, as when a user arrows down
        // the listing.
        l.hours.first();
        while (!l.hours.eof())
            l.hours.next();
    }
    state.counters["rows"] = l.hours.recordCount();
    // The value is rows × passes. kIsRate divides it by the elapsed time, and kInvert turns that
    // into time per row. For example, 20,000 rows × 3 passes in 1.2 s gives 50,000 rows/s, shown
    // as 20 µs per row.
    state.counters["us_per_row"] = benchmark::Counter(l.hours.recordCount() * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
}
BENCHMARK(BM_GridWalkEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridPaintOneScreen(benchmark::State &state)
{
    Listing l;
    l.hours.open();
    l.grid.setDataSource(&l.source);
    l.source.setDataset(&l.hours);
    // Scrolls to the middle row (10,000 of 20,000), so the painted screen comes from the middle of
    // the listing.
    l.grid.scrollTo(l.grid.model()->index(l.hours.recordCount() / 2, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(l.grid.grab());
}
BENCHMARK(BM_GridPaintOneScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication is constructed, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    prepareDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
