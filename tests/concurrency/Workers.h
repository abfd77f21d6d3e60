#pragma once

#include <QString>
#include <QStringList>

// Consoles in their own processes: this binary started again with a role in
// its environment. Each worker saves at fixed instants shared by all, so their
// saves meet; it prints one line per save ("R <round> <read> <written> <ok>").
namespace Workers {

struct Plan
{
    QString role;            // "book", "edit", "raise-or-move", "login", "readonly"
    QString connectionString;
    int workers = 3;
    int rounds = 50;
    int periodMs = 60;
    QStringList args;        // role's own values (ids, days)
    bool asNobody = false;   // run as the unprivileged user (the tests may run as root)
};

// Runs the workers and answers their output lines, one list per worker.
QList<QStringList> run(const Plan &plan);

// The body of a worker process; false when the environment names no role.
bool runWorkerFromEnvironment();

} // namespace Workers
