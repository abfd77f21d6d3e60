#pragma once

class Connection;

// A small, believable team: members, managers, task types, two projects with
// groups, parts and tasks in every state, two weeks of bookings, notes and an
// attachment. Dates are relative to today so the demo never looks stale.
namespace DemoData {
void fill(Connection &connection); // throws DbError; all or nothing
}
