#pragma once

#include "db/ConnectionString.h"
#include "db/FieldKind.h"

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The shared database's tables, written once as data; each engine's DDL is
// generated from it so that SQLite and PostgreSQL cannot drift apart.
namespace Schema {

inline constexpr char kVersionMarker[] = "Velmora 1.0";

struct Column
{
    QString name;
    FieldKind kind;
    int size = 0;           // characters, for texts
    bool nullable = false;
    bool identity = false;
    QString references = {}; // "TABLE(COLUMN)": never cascades
};

struct Table
{
    QString name;
    QList<Column> columns;
};

struct Index
{
    QString name;
    QString table;
    QStringList columns;
};

const QList<Table> &tables();
const QList<Index> &indexes();

// The declared kind of a column of any table, found by name without regard
// to case (column names are unique across tables); Unknown for other names.
FieldKind columnKind(const QString &columnName);
// The declared size of a text column, 0 when it has none.
int columnSize(const QString &columnName);

// The statements that create the tables and indexes on an engine.
QStringList createStatements(Engine engine);

// Prepares an empty database: tables, indexes and the VERSION row, all or
// nothing. Throws DbError.
void create(Connection &connection);

} // namespace Schema
