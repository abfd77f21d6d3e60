/*
 * Runs concurrency tests as several copies of the test executable, each relaunched with the
 * ConcurrencyWorker.Run filter and told its role, connection string, arguments and timing through
 * environment variables. run starts the processes with one shared start time, waits for them and
 * gathers each process's lines that begin with "R ". runWorkerFromEnvironment, in the child,
 * parses that setup and hands it to a role function. Each role times its rounds to start plus
 * round times period, so the workers act at the same moment, and reports each outcome as one line
 * through say.
 */
#include "Workers.h"

#include "ScriptedMessages.h"

#include "data/MainDM.h"
#include "db/Command.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>

#include <unistd.h>

namespace Workers {

namespace {

const char kFilter[] = "--gtest_filter=ConcurrencyWorker.Run";

void waitUntil(qint64 epochMs)
{
    // Sleeps at most 5 ms at a time and rereads the clock, so it overshoots only slightly: 12 ms
    // left gives sleeps of 5, 5 and 2 ms. A time already passed returns at once.
    for (qint64 now = QDateTime::currentMSecsSinceEpoch(); now < epochMs; now = QDateTime::currentMSecsSinceEpoch())
        QThread::usleep(static_cast<unsigned long>(qMin<qint64>(epochMs - now, 5) * 1000));
}

void say(const QString &line)
{
    // run keeps only lines with this "R " prefix, so any other output from the process is ignored.
    std::printf("R %s\n", qPrintable(line));
    // Flushes at once because stdout here is a pipe, which would otherwise hold lines in its
    // buffer.
    std::fflush(stdout);
}

// Tries one save; "ok", "changed" (told another console changed the row),
// "refused" (a rule said no) or the failure's text.
QString attempt(Dataset *ds, const std::function<void()> &change)
{
    try {
        change();
        ds->post();
        return QStringLiteral("ok");
    } catch (const Abort &) {
        // Leaves insert or edit state so the next round can append or edit again.
        ds->cancel();
        return QStringLiteral("refused");
    } catch (const DbError &e) {
        ds->cancel();
        // Only this native code is reported as "changed". Any other database error becomes an
        // error word.
        if (e.nativeCode() == QLatin1String(Dataset::kConflictCode))
            return QStringLiteral("changed");
        // Collapses whitespace and turns spaces into underscores, so the result stays one token:
        // text "a b" gives "error:a_b".
        return QStringLiteral("error:") + e.text().simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
    }
}

// Each round books 3 hours on its own day for the member of the task.
void book(TdmMain &dm, const QStringList &args, int rounds, qint64 start, int period)
{
    const int taskId = args.value(0).toInt();
    const QDate first = QDate::fromString(args.value(1), Qt::ISODate);
    for (int r = 0; r < rounds; ++r) {
        const QDate day = first.addDays(r);
        dm.OpenTask(taskId);
        dm.SetDateRange(day, day);
        Dataset *ts = dm.OpenTaskTimesheet(taskId);
        // Round r starts at start + r*period. With a period of 400 ms, round 2 starts 800 ms after
        // start.
        waitUntil(start + qint64(r) * period);
        const QString result = attempt(ts, [&] {
            ts->append();
            ts->fieldByName(QStringLiteral("HOR_TASKID"))->setValue(taskId);
            ts->fieldByName(QStringLiteral("HOR_DATE"))->setValue(day);
            ts->fieldByName(QStringLiteral("HOR_TIME"))->setValue(3.0);
            ts->fieldByName(QStringLiteral("HOR_NOTE"))->setValue(QStringLiteral("b"));
        });
        // The dashes fill the read and written slots that edit's lines use, so every role's lines
        // have the same fields.
        say(QStringLiteral("%1 - - %2").arg(r).arg(result));
    }
}

// Each round every worker changes the same task's description and the same
// timesheet entry's note from what it read to a value of its own.
void edit(TdmMain &dm, const QStringList &args, int rounds, qint64 start, int period, int worker)
{
    const int taskId = args.value(0).toInt();
    const QDate day = QDate::fromString(args.value(1), Qt::ISODate);
    // Set once, since every round changes the same day's entry.
    dm.SetDateRange(day, day);
    for (int r = 0; r < rounds; ++r) {
        // Reopened each round, so the values read include what other workers saved in earlier
        // rounds.
        Dataset *task = dm.OpenTask(taskId);
        Dataset *ts = dm.OpenTaskTimesheet(taskId);
        const QString readDesc = task->fieldByName(QStringLiteral("TSK_DESC"))->asString();
        const QString readNote = ts->fieldByName(QStringLiteral("HOR_NOTE"))->asString();
        // Worker 1 in round 2 writes "w1r2".
        const QString mine = QStringLiteral("w%1r%2").arg(worker).arg(r);
        waitUntil(start + qint64(r) * period);
        const QString a = attempt(task, [&] {
            task->edit();
            task->fieldByName(QStringLiteral("TSK_DESC"))->setValue(mine);
        });
        // The line pairs the value read with the value written and the outcome, so lost updates
        // can be seen across workers.
        say(QStringLiteral("%1 task:%2 %3 %4").arg(r).arg(readDesc, mine, a));
        // The entry is tried whatever the task's save gave.
        const QString b = attempt(ts, [&] {
            ts->edit();
            ts->fieldByName(QStringLiteral("HOR_NOTE"))->setValue(mine);
        });
        say(QStringLiteral("%1 entry:%2 %3 %4").arg(r).arg(readNote, mine, b));
    }
}

// Each round two workers change one entry of 2 hours at once: worker 0 raises
// it to 10 hours, worker 1 moves it to the next day, which holds 20 hours.
void raiseOrMove(TdmMain &dm, const QStringList &args, int rounds, qint64 start, int period, int worker)
{
    const int taskId = args.value(0).toInt();
    const QDate first = QDate::fromString(args.value(1), Qt::ISODate);
    dm.OpenTask(taskId);
    for (int r = 0; r < rounds; ++r) {
        // Each round uses two fresh days: round 0 uses first and first+1, round 1 uses first+2 and
        // first+3.
        const QDate day = first.addDays(2 * r);
        // The range covers both the entry's day and the day it is moved to.
        dm.SetDateRange(day, day.addDays(1));
        Dataset *ts = dm.OpenTaskTimesheet(taskId);
        // Finds the entry by its note "m". A null timesheet counts as not found.
        const bool found = ts && ts->locate(QStringLiteral("HOR_NOTE"), QStringLiteral("m"));
        waitUntil(start + qint64(r) * period);
        // Without the entry no save is tried, and the round reports error:not-found.
        const QString result = !found ? QStringLiteral("error:not-found") : attempt(ts, [&] {
            ts->edit();
            if (worker == 0)
                ts->fieldByName(QStringLiteral("HOR_TIME"))->setValue(10.0);
            else
                ts->fieldByName(QStringLiteral("HOR_DATE"))->setValue(day.addDays(1));
        });
        say(QStringLiteral("%1 %2 - %3").arg(r).arg(worker == 0 ? QStringLiteral("raise") : QStringLiteral("move"), result));
    }
}

// Each round every worker logs in to a database without members; the first
// worker then counts the members and empties the table for the next round.
void login(const QString &cs, int rounds, qint64 start, int period, int worker)
{
    for (int r = 0; r < rounds; ++r) {
        waitUntil(start + qint64(r) * period);
        {
            // dm lives only inside this block, so it is destroyed before worker 0 counts and
            // cleans up.
            TdmMain dm;
            const bool in = dm.Connect(cs, QStringLiteral("FIRST"), QString());
            say(QStringLiteral("%1 - - %2").arg(r).arg(in ? QStringLiteral("ok") : QStringLiteral("refused")));
        }
        if (worker != 0)
            continue;
        // Worker 0 waits until three quarters of the period, for example 300 ms into a 400 ms
        // round, leaving time for the logins before it counts. The table is then empty before the
        // next round starts.
        waitUntil(start + qint64(r) * period + period * 3 / 4);
        Connection c;
        c.setConnectionString(cs);
        c.open(QStringLiteral("FIRST"), QString());
        Command cmd(c);
        say(QStringLiteral("%1 members %2 -").arg(r).arg(cmd.selectValue(QStringLiteral("select count(*) from PERSONS")).toInt()));
        cmd.execute(QStringLiteral("delete from PERSONS"));
    }
}

} // namespace

QList<QStringList> run(const Plan &plan)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 1500; // time for every process to start
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < plan.workers; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child reads these four variables back in runWorkerFromEnvironment.
        env.insert(QStringLiteral("VELMORA_WORKER_ROLE"), plan.role);
        env.insert(QStringLiteral("VELMORA_WORKER_CS"), plan.connectionString);
        env.insert(QStringLiteral("VELMORA_WORKER_ARGS"), plan.args.join(QLatin1Char(',')));
        // Worker index, rounds, start and period, in the order that runWorkerFromEnvironment
        // parses them.
        env.insert(QStringLiteral("VELMORA_WORKER_SETUP"),
                   QStringLiteral("%1,%2,%3,%4").arg(w).arg(plan.rounds).arg(start).arg(plan.periodMs));
        p->setProcessEnvironment(env);
        // Only stdout is captured, and stderr goes straight to the parent's.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (plan.asNobody)
            p->setChildProcessModifier([] {
                // Runs in the child before exec. The group is set before the user because a
                // process that has given up root can no longer change its group. The child exits
                // with code 3 if either call fails.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        // Relaunches this same executable, narrowed to the worker test.
        p->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFilter)});
        processes.push_back(std::move(p));
    }
    QList<QStringList> out;
    for (auto &p : processes) {
        // Waits up to 120 s for each process in turn, and reads whatever output exists even after
        // a timeout.
        p->waitForFinished(120000);
        QStringList lines;
        // Strips the "R " prefix. The entries of out follow worker index w.
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("R ")))
                lines << line.mid(2);
        out << lines;
    }
    return out;
}

bool runWorkerFromEnvironment()
{
    const QString role = qEnvironmentVariable("VELMORA_WORKER_ROLE");
    // An empty role means this process is not a worker, so the caller carries on normally.
    if (role.isEmpty())
        return false;
    const QString cs = qEnvironmentVariable("VELMORA_WORKER_CS");
    // Arguments were joined with commas, so an argument containing a comma would be split here.
    const QStringList args = qEnvironmentVariable("VELMORA_WORKER_ARGS").split(QLatin1Char(','));
    const QStringList setup = qEnvironmentVariable("VELMORA_WORKER_SETUP").split(QLatin1Char(','));
    const int worker = setup.value(0).toInt();
    const int rounds = setup.value(1).toInt();
    const qint64 start = setup.value(2).toLongLong();
    const int period = setup.value(3).toInt();
    ScriptedMessages messages;
    if (role == QLatin1String("login")) {
        // The login role makes its own connections and skips the ANNA login below.
        login(cs, rounds, start, period, worker);
        return true;
    }
    TdmMain dm;
    if (!dm.Connect(cs, QStringLiteral("ANNA"), QString())) {
        // A failed login is reported as round 0, with the collected message texts joined into one
        // line.
        say(QStringLiteral("0 - - error:login:") + messages.texts().join(QLatin1Char(' ')).simplified());
        return true;
    }
    if (role == QLatin1String("readonly")) {
        say(QStringLiteral("login:") + messages.last());
        // Opens the task with the highest id.
        dm.OpenTask(Command(*dm.connection()).selectValue(QStringLiteral("select max(TSK_ID) from TASKS")).toInt());
        try {
            // Reports whether editing could begin or the error that stopped it.
            dm.Task->edit();
            say(QStringLiteral("edit:began"));
        } catch (const DbError &e) {
            say(QStringLiteral("edit:") + e.text());
        }
        return true;
    }
    if (role == QLatin1String("book"))
        book(dm, args, rounds, start, period);
    else if (role == QLatin1String("edit"))
        edit(dm, args, rounds, start, period, worker);
    else if (role == QLatin1String("raise-or-move"))
        raiseOrMove(dm, args, rounds, start, period, worker);
    // An unknown role still counts as handled but prints nothing.
    return true;
}

} // namespace Workers
