#pragma once

#include <QString>

#include <functional>

class Connection;

// A small, believable team: members, managers, task types, two projects with
// groups, parts and tasks in every state, two weeks of bookings, notes and an
// attachment. Dates are relative to today so the demo never looks stale.
namespace DemoData {
void fill(Connection &connection); // throws DbError; all or nothing

// The shape of a generated database for benchmarks.
struct Size
{
    int projects = 5;
    int groupsPerProject = 10;
    int partsPerGroup = 10;
    int tasksPerPart = 20;
    int members = 40;
    int daysOfBookings = 90; // calendar days ending today; bookings on working days only
};

// Receives a line of progress now and then.
using Progress = std::function<void(const QString &)>;

// Adds a large team in one transaction, keeping the invariants of the demo:
// at most 24 hours per member and day, no booking before its task was issued
// or after it was approved. Deterministic for a given size and day. Throws
// DbError, also for a size with a negative count or without members.
void generate(Connection &connection, const Size &size, const Progress &progress = {});
} // namespace DemoData
