// The timesheet reports over a large period: about 20,000 entries laid out on
// some 700 pages, previewed, written as PDF and as an .xlsx workbook (SQLite). Each case
// reports the process's peak resident memory so far; run one case alone
// (--benchmark_filter) to see the peak of that step by itself.
#include "BenchDatabase.h"
#include "DemoData.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/Schema.h"
#include "reports/TimesheetRep.h"
#include "ui/reports/ReportPreview.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

QString g_connectionString;
QTemporaryDir *g_dir = nullptr;
const QDate kTo = QDate::currentDate();
const QDate kFrom = kTo.addDays(-89);

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void prepareDatabase()
{
    DemoData::Size size;
    size.members = 154; // about 20,000 entries in 90 days
    g_connectionString = prepareBenchDatabase(*g_dir, size, false);
}

struct Session
{
    Connection connection;
    Session()
    {
        connection.setConnectionString(g_connectionString);
        connection.open();
    }
};

void report(benchmark::State &state, TrepTimesheet &rep, const ReportDocument *doc)
{
    state.counters["entries"] = Command(*rep.dsetTimesheet()->connection())
                                    .selectValue(QStringLiteral("select count(*) from HOURS where HOR_DATE between :A and :B"),
                                                 {kFrom, kTo})
                                    .toDouble();
    if (doc)
        state.counters["pages"] = doc->pageCount();
    state.counters["peak_MB"] = peakMb();
}

// Queries and lays out every page, running the print events.
void BM_TsByPeopleLayout(benchmark::State &state)
{
    Session s;
    std::unique_ptr<ReportDocument> doc;
    TrepTsByPeople rep(&s.connection);
    for (auto _ : state) {
        rep.PrepareData(kFrom, kTo);
        doc = rep.layout();
    }
    report(state, rep, doc.get());
}
BENCHMARK(BM_TsByPeopleLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TsByDatesLayout(benchmark::State &state)
{
    Session s;
    std::unique_ptr<ReportDocument> doc;
    TrepTsByDates rep(&s.connection);
    for (auto _ : state) {
        rep.PrepareData(kFrom, kTo);
        doc = rep.layout();
    }
    report(state, rep, doc.get());
}
BENCHMARK(BM_TsByDatesLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

// Paints the laid-out pages into a PDF file, as Save as PDF and printing do.
void BM_TsByPeoplePdf(benchmark::State &state)
{
    Session s;
    TrepTsByPeople rep(&s.connection);
    rep.PrepareData(kFrom, kTo);
    const auto doc = rep.layout();
    const QString path = g_dir->filePath(QStringLiteral("people.pdf"));
    for (auto _ : state) {
        QString error;
        if (!doc->writePdf(path, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["MB_file"] = QFileInfo(path).size() / 1048576.0;
    report(state, rep, doc.get());
}
BENCHMARK(BM_TsByPeoplePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Draws every page into the print preview, as opening the preview does.
void BM_TsByPeoplePreview(benchmark::State &state)
{
    Session s;
    TrepTsByPeople rep(&s.connection);
    rep.PrepareData(kFrom, kTo);
    std::shared_ptr<const ReportDocument> doc = rep.layout();
    ReportPreview preview(doc, rep.title(), std::nullopt);
    for (auto _ : state)
        benchmark::DoNotOptimize(preview.refreshPages());
    report(state, rep, doc.get());
}
BENCHMARK(BM_TsByPeoplePreview)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TsExportXlsx(benchmark::State &state)
{
    Session s;
    TrepTsByPeople rep(&s.connection);
    rep.PrepareData(kFrom, kTo);
    const QString path = g_dir->filePath(QStringLiteral("people.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!rep.spreadsheet().write(path, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    report(state, rep, nullptr);
}
BENCHMARK(BM_TsExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TsExportCsv(benchmark::State &state)
{
    Session s;
    TrepTsByPeople rep(&s.connection);
    rep.PrepareData(kFrom, kTo);
    const QString path = g_dir->filePath(QStringLiteral("people.csv"));
    for (auto _ : state) {
        QString error;
        if (!rep.spreadsheet().write(path, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    report(state, rep, nullptr);
}
BENCHMARK(BM_TsExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    prepareDatabase();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
