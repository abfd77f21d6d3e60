#pragma once

#include "db/FieldKind.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class Connection;

// A statement text with parameters written ":Name". The parameters are bound
// by position in their order of appearance: a name used twice takes two values.
struct ParsedSql
{
    QString positional;      // the text with every parameter replaced by '?'
    QStringList parameters;  // names in order of appearance, repeats included
    QStringList chunks;      // the text around the parameters: one more than parameters

    static ParsedSql parse(const QString &sql);
};

// The rows of a one-off select, read once from the first to the last.
class ResultSet
{
public:
    ResultSet(QSqlQuery query, const Connection &connection);

    bool next();                  // moves to the next row; false past the last
    bool hasColumn(const QString &name) const;
    int columnCount() const;
    QString columnName(int index) const;
    QVariant value(int index) const;   // NULL reads as an invalid QVariant
    QVariant value(const QString &name) const;

private:
    QSqlQuery m_query;
    const Connection *m_connection;
    QSqlRecord m_record;
    QVector<FieldKind> m_kinds;
};

// The shared statement object: inserts, updates, deletes and one-off selects.
// Every failure is thrown as DbError.
class Command
{
public:
    explicit Command(Connection &connection) : m_connection(connection) {}

    void setText(const QString &sql);
    const QString &text() const { return m_text; }
    const QStringList &parameterNames() const { return m_parsed.parameters; }

    // One value per parameter occurrence, in order of appearance.
    void setParameters(const QVariantList &values) { m_values = values; }
    // Fills every occurrence of a name.
    void bind(const QString &name, const QVariant &value);

    int execute();                 // rows affected
    ResultSet open();              // a one-off select
    // Runs an insert and answers the identity the engine assigned to its row.
    qint64 executeInsert(const QString &idColumn);

    // One-shot forms of the above.
    int execute(const QString &sql, const QVariantList &values = {});
    ResultSet open(const QString &sql, const QVariantList &values = {});
    // The first column of the first row; invalid when there is no row or it is NULL.
    QVariant selectValue(const QString &sql, const QVariantList &values = {});
    qint64 executeInsert(const QString &sql, const QVariantList &values, const QString &idColumn);

    Connection &connection() const { return m_connection; }

    // Runs a statement with one value per parameter; shared with datasets.
    // `suffix` is appended to the text (an insert's returning clause). Throws DbError.
    static QSqlQuery run(const Connection &connection, const ParsedSql &sql, const QVariantList &values,
                         const QString &suffix = {});

private:
    QSqlQuery run(const QString &suffix = {});

    Connection &m_connection;
    QString m_text;
    ParsedSql m_parsed;
    QVariantList m_values;
};
