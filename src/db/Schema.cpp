/*
 * Holds the database's tables and indexes as data, each list built once on first use, and turns
 * them into CREATE statements for SQLite or PostgreSQL. A Column's kind, size, nullability,
 * identity flag and reference choose its type and constraints in columnDefinition.
 * createStatements emits every table in list order and then every index. Lookups by column name
 * use a case-insensitive map that points into the same static list. create runs all statements and
 * the version insert in one transaction.
 */
#include "db/Schema.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QHash>

namespace Schema {

namespace {

// An identity is an integer key numbered by the engine; its size and nullability are never read.
Column id(const char *name) { return {QString::fromLatin1(name), FieldKind::Integer, 0, false, true}; }
// By default a column is non-null and has no reference; ref is added verbatim after REFERENCES.
Column col(const char *name, FieldKind kind, int size = 0, bool nullable = false, const char *ref = nullptr)
{
    return {QString::fromLatin1(name), kind, size, nullable, false, ref ? QString::fromLatin1(ref) : QString()};
}
constexpr bool Null = true;
constexpr bool NotNull = false;

QList<Table> buildTables()
{
    using K = FieldKind;
    // Each referenced table comes before the tables that refer to it, because statements run in
    // this order and a REFERENCES clause needs its table to exist already.
    return {
        {"PROJECTS", {id("PRJ_ID"), col("PRJ_NAME", K::Text, 30)}},
        {"GROUPS",
         {id("GRP_ID"), col("GRP_PROJECTID", K::Integer, 0, NotNull, "PROJECTS(PRJ_ID)"),
          col("GRP_NAME", K::FixedText, 30)}},
        {"PARTS",
         {id("PRT_ID"), col("PRT_GROUPID", K::Integer, 0, NotNull, "GROUPS(GRP_ID)"), col("PRT_NAME", K::Text, 80)}},
        {"PERSONS", {id("PRN_ID"), col("PRN_NAME", K::Text, 30), col("PRN_MAIL", K::Text, 60, Null)}},
        {"Types", {id("TYP_ID"), col("TYP_NAME", K::Text, 50)}},
        {"TASKS",
         {id("TSK_ID"), col("TSK_PARTID", K::Integer, 0, NotNull, "PARTS(PRT_ID)"),
          col("TSK_TYPEID", K::Integer, 0, Null, "Types(TYP_ID)"),
          col("TSK_ISSUEDPERSONID", K::Integer, 0, Null, "PERSONS(PRN_ID)"),
          col("TSK_CURASSIGNID", K::Integer, 0, Null, "PERSONS(PRN_ID)"), col("TSK_DESC", K::Text, 250),
          col("TSK_ISSUEDATE", K::DateTime, 0, Null), col("TSK_ESTIMATEDATE", K::DateTime, 0, Null),
          col("TSK_ESTIMATEHOURS", K::Float, 0, Null), col("TSK_COMPLETE", K::Integer, 0, Null),
          col("TSK_COMPLETEDATE", K::DateTime, 0, Null), col("TSK_NOTES", K::Blob, 0, Null)}},
        {"HOURS",
         {id("HOR_ID"), col("HOR_TASKID", K::Integer, 0, NotNull, "TASKS(TSK_ID)"), col("HOR_DATE", K::Date),
          col("HOR_TIME", K::Float), col("HOR_PERSONID", K::Integer, 0, NotNull, "PERSONS(PRN_ID)"),
          col("HOR_NOTE", K::Text, 160)}},
        // No references here: a project's managers outlive the project.
        {"MANAGERS", {col("PM_PROJECTID", K::Integer), col("PM_PERSONID", K::Integer, 0, NotNull, "PERSONS(PRN_ID)")}},
        {"ATTACHMENTS",
         {id("ATM_ID"), col("ATM_TASKID", K::Integer, 0, NotNull, "TASKS(TSK_ID)"), col("ATM_ORGFILE", K::Text, 255),
          col("ATM_BLOB", K::Blob, 0, Null)}},
        {"VERSION", {col("VERSION", K::Text, 50)}},
    };
}

// Multi-column indexes keep their column order: IX_HOR_PERSONID_DATE is ordered by person, then
// date.
QList<Index> buildIndexes()
{
    return {
        {"IX_GRP_PROJECTID", "GROUPS", {"GRP_PROJECTID"}},
        {"IX_PRT_GROUPID", "PARTS", {"PRT_GROUPID"}},
        {"IX_TSK_PARTID", "TASKS", {"TSK_PARTID"}},
        {"IX_TSK_CURASSIGNID", "TASKS", {"TSK_CURASSIGNID"}},
        {"IX_TSK_TYPEID", "TASKS", {"TSK_TYPEID"}},
        {"IX_TSK_ISSUEDPERSONID", "TASKS", {"TSK_ISSUEDPERSONID"}},
        {"IX_HOR_TASKID", "HOURS", {"HOR_TASKID"}},
        {"IX_HOR_PERSONID_DATE", "HOURS", {"HOR_PERSONID", "HOR_DATE"}},
        {"IX_HOR_DATE", "HOURS", {"HOR_DATE"}},
        {"IX_ATM_TASKID", "ATTACHMENTS", {"ATM_TASKID"}},
        {"IX_PM_PROJECTID", "MANAGERS", {"PM_PROJECTID"}},
        {"IX_PM_PERSONID", "MANAGERS", {"PM_PERSONID"}},
        {"IX_PRN_NAME", "PERSONS", {"PRN_NAME"}},
    };
}

QString columnType(const Column &c, Engine engine)
{
    // Only PostgreSQL gets its own spellings; every other engine gets the SQLite names.
    const bool pg = engine == Engine::PostgreSQL;
    switch (c.kind) {
    case FieldKind::Integer: return QStringLiteral("INTEGER");
    case FieldKind::Float: return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case FieldKind::Text: return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case FieldKind::FixedText: return QStringLiteral("CHAR(%1)").arg(c.size);
    case FieldKind::Date: return QStringLiteral("DATE");
    case FieldKind::DateTime: return pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("DATETIME");
    case FieldKind::Blob: return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case FieldKind::Unknown: break;
    }
    // Unknown falls through to TEXT.
    return QStringLiteral("TEXT");
}

QString columnDefinition(const Column &c, Engine engine)
{
    QString def = c.name + QLatin1Char(' ');
    // An identity definition is complete on its own; no NOT NULL, check or reference is added to
    // it.
    if (c.identity) {
        // Identities only grow, also past a deleted largest row.
        def += engine == Engine::PostgreSQL ? QStringLiteral("INTEGER GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                                            : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return def;
    }
    def += columnType(c, engine);
    if (!c.nullable)
        def += QStringLiteral(" NOT NULL");
    // SQLite ignores declared widths; the check makes it refuse what PostgreSQL refuses.
    if (engine == Engine::SQLite && (c.kind == FieldKind::Text || c.kind == FieldKind::FixedText))
        def += QStringLiteral(" CHECK (length(%1) <= %2)").arg(c.name).arg(c.size);
    if (!c.references.isEmpty())
        def += QStringLiteral(" REFERENCES ") + c.references;
    return def;
}

} // namespace

const QList<Table> &tables()
{
    // A function-local static is initialised once, even with several threads, and the returned
    // reference stays valid for the life of the program.
    static const QList<Table> all = buildTables();
    return all;
}

const QList<Index> &indexes()
{
    static const QList<Index> all = buildIndexes();
    return all;
}

namespace {
const Column *findColumn(const QString &name)
{
    // The stored pointers stay valid because tables() is static and never changed. Keys are
    // upper-cased, and a name in two tables would keep only the later table's column.
    static const QHash<QString, const Column *> byName = [] {
        QHash<QString, const Column *> h;
        for (const Table &t : tables())
            for (const Column &c : t.columns)
                h.insert(c.name.toUpper(), &c);
        return h;
    }();
    // For example "prn_name" finds PRN_NAME; a name in no table gives nullptr.
    return byName.value(name.toUpper(), nullptr);
}
} // namespace

FieldKind columnKind(const QString &columnName)
{
    const Column *c = findColumn(columnName);
    return c ? c->kind : FieldKind::Unknown;
}

int columnSize(const QString &columnName)
{
    const Column *c = findColumn(columnName);
    // A column without a size and an unknown name both give 0.
    return c ? c->size : 0;
}

QStringList createStatements(Engine engine)
{
    QStringList out;
    for (const Table &t : tables()) {
        QStringList defs;
        for (const Column &c : t.columns)
            defs << columnDefinition(c, engine);
        // Column definitions are joined one per line, e.g. "create table PERSONS (\n  PRN_ID
        // INTEGER PRIMARY KEY AUTOINCREMENT,\n  PRN_NAME VARCHAR(30) ...".
        out << QStringLiteral("create table %1 (\n  %2\n)").arg(t.name, defs.join(QStringLiteral(",\n  ")));
    }
    for (const Index &ix : indexes())
        out << QStringLiteral("create index %1 on %2 (%3)").arg(ix.name, ix.table, ix.columns.join(QStringLiteral(", ")));
    return out;
}

void create(Connection &connection)
{
    // A DbError from any statement below leaves tx uncommitted, and its destructor rolls back, so
    // none of the tables remain.
    Transaction tx(connection);
    Command cmd(connection);
    for (const QString &sql : createStatements(connection.engine()))
        cmd.execute(sql);
    // The VERSION row goes into the same transaction, so a half-built database never carries the
    // marker.
    cmd.execute(QStringLiteral("insert into VERSION (VERSION) values (:Version)"),
                {QString::fromLatin1(kVersionMarker)});
    tx.commit();
}

} // namespace Schema
