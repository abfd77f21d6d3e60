// The assignments window on a large team database (10,000 tasks, 40 members):
// reading every unapproved task into the list, sorting it by a column, and
// applying a tick on every row. SQLite; PostgreSQL when VELMORA_BENCH_PG names
// an empty database.
#include "BenchDatabase.h"
#include "DemoData.h"
#include "data/MainDM.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "platform/Messages.h"
#include "ui/review/AssigmentsForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

namespace {

QString g_connectionString;
QString g_manager;
int g_project = 0;

// Ordering by name makes the first row found the same manager on every run.
void prepareDatabase()
{
    static QTemporaryDir dir;
    g_connectionString = prepareBenchDatabase(dir, DemoData::Size{}, true);
    Connection c;
    c.setConnectionString(g_connectionString);
    c.open();
    ResultSet rs = Command(c).open(QStringLiteral("select PRN_NAME, PM_PROJECTID from PERSONS, MANAGERS "
                                                  "where PM_PERSONID = PRN_ID order by PRN_NAME"));
    // With no MANAGERS rows, g_manager stays empty and g_project stays 0.
    if (rs.next()) {
        g_manager = rs.value(0).toString();
        g_project = rs.value(1).toInt();
    }
}

// A manager's window on everybody's tasks.
struct Window
{
    // dm is declared before w, so the form, which is given &dm, is destroyed first.
    TdmMain dm;
    std::unique_ptr<TfrmAssiments> w;
    Window()
    {
        // Connect's result is not checked. The projects and the manager's groups are opened before
        // the form is built.
        dm.Connect(g_connectionString, g_manager, QString());
        dm.OpenProjects();
        dm.OpenGroups(g_project);
        w = std::make_unique<TfrmAssiments>(&dm);
        w->show();
        // Selects the combo entry whose text is allEntry(). If findText finds no match, it returns
        // -1 and the selection is cleared.
        w->cmbPeople->setCurrentIndex(w->cmbPeople->findText(TfrmAssiments::allEntry()));
    }
};

void BM_AssignmentsGetAllTasks(benchmark::State &state)
{
    Window win;
    for (auto _ : state)
        win.w->GetTasks();
    state.counters["rows"] = win.w->lvAssigments->topLevelItemCount();
}
BENCHMARK(BM_AssignmentsGetAllTasks)->Unit(benchmark::kMillisecond);

void BM_AssignmentsSortByTask(benchmark::State &state)
{
    Window win;
    win.w->GetTasks();
    int column = ReviewList::ColTask;
    for (auto _ : state) {
        win.w->ColumnClick(column);
        // Alternates between ColTask and ColDue, so each pass sorts on a different column from the
        // one just used.
        column = column == ReviewList::ColTask ? ReviewList::ColDue : ReviewList::ColTask;
    }
    state.counters["rows"] = win.w->lvAssigments->topLevelItemCount();
}
BENCHMARK(BM_AssignmentsSortByTask)->Unit(benchmark::kMillisecond);

// Every row toggled and written: 0 to 100 and back, one update per row.
void BM_AssignmentsApplyEveryRow(benchmark::State &state)
{
    Window win;
    win.w->GetTasks();
    ReviewList *list = win.w->lvAssigments;
    for (auto _ : state) {
        // Flipping the ticks is left out of the timing, so only btnApplyClick writing the rows is
        // measured.
        state.PauseTiming();
        for (QTreeWidgetItem *item : list->rows())
            item->setCheckState(ReviewList::ColTick, ReviewList::isTicked(item) ? Qt::Unchecked : Qt::Checked);
        state.ResumeTiming();
        win.w->btnApplyClick();
    }
    state.counters["rows"] = list->topLevelItemCount();
}
// Two passes tick each row and then untick it, leaving the data as it started.
BENCHMARK(BM_AssignmentsApplyEveryRow)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
