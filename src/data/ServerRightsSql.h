#pragma once

#include <QString>
#include <QStringList>

// The statements that secure a team database on PostgreSQL: helper functions,
// triggers, row-level security policies and grants. Used by ServerRights only.
namespace ServerRightsSql {

// What the statements are written for; every name as the server knows it,
// unquoted (the statements quote them).
struct Names
{
    QString schema;   // where the team's tables are
    QString owner;    // who owns them: keeps every right
    QString group;    // the members' group role
    QString database;
};

// In order; each runs on its own, all in one transaction. Every one may run
// again on a database it ran on before and leaves it as it was.
QStringList securing(const Names &names);

QString identifier(const QString &name);
QString literal(const QString &text);

} // namespace ServerRightsSql
