// The project tree on a 10,000-task project: loading it into the main window
// and drawing it with coloured tasks, on SQLite and, when VELMORA_BENCH_PG
// names an empty database, on PostgreSQL. Each case reports the statements it
// sent; "at_20ms" adds 20 ms per statement to the measured time, which is what
// a server 20 ms away costs (one round trip per statement: results arrive in
// the same reply). On PostgreSQL the cases run once more through a proxy on
// 127.0.0.1 that holds every chunk 10 ms each way: the measured figure at 20 ms.
#include "DemoData.h"
#include "data/MainDM.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Schema.h"
#include "ui/main/MainForm.h"
#include "ui/main/ProjectTree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace {

constexpr double kRoundTripMs = 20.0;
// The connection through the proxy, whose times already hold the round trips.
QString g_proxied;

QString prepare(const QString &connectionString)
{
    Connection c;
    c.setConnectionString(connectionString);
    c.open();
    Schema::create(c);
    DemoData::Size size;
    size.projects = 1;
    size.groupsPerProject = 10;
    size.partsPerGroup = 10;
    size.tasksPerPart = 100;
    size.daysOfBookings = 30;
    DemoData::generate(c, size);
    return connectionString;
}

// Forwards connections on 127.0.0.1 to a server, delaying every chunk in
// either direction, so that each round trip costs what a distant server's does.
// Lives in a thread of its own: the driver blocks the main thread while it waits.
class DelayProxy : public QObject
{
public:
    DelayProxy(QString host, quint16 port, int delayMs)
        : m_server(new QTcpServer(this)), m_host(std::move(host)), m_port(port), m_delay(delayMs)
    {
    }

    quint16 listen()
    {
        connect(m_server, &QTcpServer::newConnection, this, &DelayProxy::accept);
        m_server->listen(QHostAddress::LocalHost);
        return m_server->serverPort();
    }

private:
    void accept()
    {
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            auto *upstream = new QTcpSocket(client);
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            relay(client, upstream);
            relay(upstream, client);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream->connectToHost(m_host, m_port);
        }
    }
    void relay(QTcpSocket *from, QTcpSocket *to)
    {
        connect(from, &QTcpSocket::readyRead, this, [this, from, to = QPointer<QTcpSocket>(to)] {
            const QByteArray data = from->readAll();
            QTimer::singleShot(m_delay, Qt::PreciseTimer, this, [to, data] {
                if (!to)
                    return;
                if (to->state() == QAbstractSocket::ConnectedState) {
                    to->write(data);
                    return;
                }
                // Still connecting: sent as soon as it is up, in order.
                QObject::connect(to, &QTcpSocket::connected, to, [t = to.data(), data] { t->write(data); },
                                 Qt::SingleShotConnection);
            });
        });
    }

    QTcpServer *m_server;
    QString m_host;
    quint16 m_port;
    int m_delay;
};

// The same database reached through a proxy adding 20 ms per round trip.
QString throughProxy(const QString &connectionString, QThread *thread)
{
    ConnectionString cs;
    QString why;
    if (!ConnectionString::parse(connectionString, &cs, &why))
        return {};
    const QString host = cs.value(QStringLiteral("Host")).isEmpty() ? QStringLiteral("127.0.0.1") : cs.value(QStringLiteral("Host"));
    const quint16 port = cs.value(QStringLiteral("Port")).isEmpty() ? 5432 : cs.value(QStringLiteral("Port")).toUShort();
    auto *proxy = new DelayProxy(host, port, int(kRoundTripMs / 2));
    proxy->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, proxy, &QObject::deleteLater);
    quint16 listening = 0;
    QMetaObject::invokeMethod(proxy, [&] { listening = proxy->listen(); }, Qt::BlockingQueuedConnection);
    cs.setValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    cs.setValue(QStringLiteral("Port"), QString::number(listening));
    return cs.toString();
}

// A new database on the server the tests use (under scripts/test.sh --pg-only).
QString freshPgDatabase(const QString &admin)
{
    const QString name = QStringLiteral("velmora_bench_tree");
    Connection c;
    c.setConnectionString(admin);
    c.open();
    Command cmd(c);
    cmd.execute(QStringLiteral("drop database if exists ") + name);
    cmd.execute(QStringLiteral("create database ") + name);
    ConnectionString cs;
    QString why;
    ConnectionString::parse(admin, &cs, &why);
    cs.setValue(QStringLiteral("Database"), name);
    return cs.toString();
}

// The main window logged in as a member, with the big project listed.
struct Console
{
    TdmMain dm;
    TfrmMain form;
    int project = 0;
    bool ok = false;

    explicit Console(const QString &connectionString)
    {
        form.setDataModule(&dm);
        Connection probe;
        probe.setConnectionString(connectionString);
        probe.open();
        Command cmd(probe);
        const QString user = cmd.selectValue(QStringLiteral("select min(PRN_NAME) from PERSONS")).toString();
        project = cmd.selectValue(QStringLiteral("select min(PRJ_ID) from PROJECTS")).toInt();
        ok = dm.Connect(connectionString, user, QString());
        form.LoadProjects();
        form.cmbProjects->setCurrentIndex(form.cmbProjects->findData(project));
    }
    quint64 statements() { return dm.connection()->statementCount(); }
};

void reportStatements(benchmark::State &state, quint64 statements, double perIterationMs, const QString &cs)
{
    const double n = double(statements) / double(state.iterations());
    state.counters["statements"] = n;
    if (cs != g_proxied)
        state.counters["at_20ms"] = perIterationMs + n * kRoundTripMs;
}

// What choosing a project does: the whole tree in a fixed number of statements.
void BM_LoadTree(benchmark::State &state, QString connectionString)
{
    Console c(connectionString);
    if (!c.ok) {
        state.SkipWithError("cannot log in");
        return;
    }
    quint64 statements = 0;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.form.Tree->clear();
        state.ResumeTiming();
        const quint64 before = c.statements();
        const auto start = std::chrono::steady_clock::now();
        c.form.LoadTree(c.project);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        statements += c.statements() - before;
    }
    state.counters["nodes"] = double(c.form.Tree->nodesInOrder().size());
    reportStatements(state, statements, ms / double(state.iterations()), connectionString);
}

// For comparison: one listing per group and per part, as the tree was first
// built; only the statements, no nodes.
void BM_LoadPerGroupAndPart(benchmark::State &state, QString connectionString)
{
    Console c(connectionString);
    if (!c.ok) {
        state.SkipWithError("cannot log in");
        return;
    }
    quint64 statements = 0;
    double ms = 0;
    for (auto _ : state) {
        const quint64 before = c.statements();
        const auto start = std::chrono::steady_clock::now();
        int tasks = 0;
        QList<int> groups, parts;
        if (Dataset *g = c.dm.OpenGroups(c.project))
            for (g->first(); !g->eof(); g->next())
                groups << g->fieldByName(QStringLiteral("GRP_ID"))->asInteger();
        for (int gid : groups) {
            parts.clear();
            if (Dataset *p = c.dm.OpenParts(gid))
                for (p->first(); !p->eof(); p->next())
                    parts << p->fieldByName(QStringLiteral("PRT_ID"))->asInteger();
            for (int pid : parts)
                if (Dataset *t = c.dm.OpenTasks(pid))
                    tasks += t->recordCount();
        }
        benchmark::DoNotOptimize(tasks);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        statements += c.statements() - before;
    }
    reportStatements(state, statements, ms / double(state.iterations()), connectionString);
}

// A repaint of the tree filling a large window, every group and part open and
// colouring on.
void BM_DrawTree(benchmark::State &state, QString connectionString)
{
    Console c(connectionString);
    if (!c.ok) {
        state.SkipWithError("cannot log in");
        return;
    }
    c.form.ColorTasks = true;
    c.form.resize(1280, 900);
    c.form.LoadTree(c.project);
    c.form.Tree->expandAll();
    c.form.Tree->resize(400, 800);
    QPixmap canvas(c.form.Tree->viewport()->size());
    quint64 statements = 0;
    double ms = 0;
    for (auto _ : state) {
        const quint64 before = c.statements();
        const auto start = std::chrono::steady_clock::now();
        c.form.Tree->viewport()->render(&canvas);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        statements += c.statements() - before;
    }
    state.counters["rows_drawn"] = double(c.form.Tree->viewport()->height() / qMax(1, c.form.Tree->sizeHintForRow(0)));
    reportStatements(state, statements, ms / double(state.iterations()), connectionString);
}

// For comparison: asking the database for each drawn task's state.
void BM_DrawQueryPerTask(benchmark::State &state, QString connectionString)
{
    Console c(connectionString);
    if (!c.ok) {
        state.SkipWithError("cannot log in");
        return;
    }
    c.form.LoadTree(c.project);
    c.form.Tree->expandAll();
    c.form.Tree->resize(400, 800);
    // The tasks one screen shows.
    QList<int> visible;
    const int rows = 800 / qMax(1, c.form.Tree->sizeHintForRow(0));
    for (QTreeWidgetItem *n : c.form.Tree->nodesInOrder()) {
        if (visible.size() + 2 >= rows)
            break;
        if (ProjectTree::kindOf(n) == ProjectTree::Task)
            visible << ProjectTree::idOf(n);
    }
    quint64 statements = 0;
    double ms = 0;
    for (auto _ : state) {
        const quint64 before = c.statements();
        const auto start = std::chrono::steady_clock::now();
        for (int id : visible)
            benchmark::DoNotOptimize(c.dm.TaskState(id));
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        statements += c.statements() - before;
    }
    reportStatements(state, statements, ms / double(state.iterations()), connectionString);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    QList<QPair<QString, QString>> engines;
    const QString path = dir.filePath(QStringLiteral("tree.db"));
    Connection::createSQLiteFile(path);
    engines.append({QStringLiteral("SQLite"), prepare(QStringLiteral("Provider=SQLite;Data Source=") + path)});
    QString pg = qEnvironmentVariable("VELMORA_BENCH_PG");
    if (pg.isEmpty() && !qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"))
        pg = freshPgDatabase(qEnvironmentVariable("VELMORA_TEST_PG"));
    QThread proxyThread;
    if (!pg.isEmpty()) {
        engines.append({QStringLiteral("PostgreSQL"), prepare(pg)});
        proxyThread.start();
        const QString slow = throughProxy(pg, &proxyThread);
        g_proxied = slow;
        if (!slow.isEmpty())
            engines.append({QStringLiteral("PostgreSQL+20ms"), slow});
    }

    for (const auto &[engine, cs] : engines) {
        const std::string suffix = "/" + engine.toStdString();
        // Through the proxy the old ways take seconds: a few rounds say enough.
        const bool slow = engine.endsWith(QLatin1String("ms"));
        benchmark::RegisterBenchmark(("BM_LoadTree" + suffix).c_str(), BM_LoadTree, cs)->Unit(benchmark::kMillisecond);
        auto *perPart = benchmark::RegisterBenchmark(("BM_LoadPerGroupAndPart" + suffix).c_str(), BM_LoadPerGroupAndPart, cs)
                            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_DrawTree" + suffix).c_str(), BM_DrawTree, cs)->Unit(benchmark::kMillisecond);
        auto *perTask = benchmark::RegisterBenchmark(("BM_DrawQueryPerTask" + suffix).c_str(), BM_DrawQueryPerTask, cs)
                            ->Unit(benchmark::kMillisecond);
        if (slow) {
            perPart->Iterations(3);
            perTask->Iterations(3);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    proxyThread.quit();
    proxyThread.wait();
    return 0;
}
