// Writing the current row back to its table: which table and key, which
// columns are its own, and the insert, update and delete statements.
#include "db/Dataset.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Values.h"

#include <QRegularExpression>

namespace {

// A stored value as the conflict message lists it.
QString shownValue(FieldKind kind, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("(empty)");
    switch (kind) {
    case FieldKind::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    case FieldKind::Float:
        return Values::keyText(v);
    case FieldKind::Blob:
        return QStringLiteral("(changed)");
    default:
        return v.toString();
    }
}

} // namespace

void Dataset::resolveUpdateTable()
{
    if (m_updateTableResolved)
        return;
    if (m_updateTable.isEmpty()) {
        if (!m_table.isEmpty()) {
            m_updateTable = m_table;
        } else {
            static const QRegularExpression single(QStringLiteral(R"(\bfrom\s+(\w+)\s*(?:\bwhere\b|\border\b|$))"),
                                                   QRegularExpression::CaseInsensitiveOption);
            const auto m = single.match(m_sql.simplified());
            if (m.hasMatch())
                m_updateTable = m.captured(1);
        }
    }
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("%1 cannot be changed: it does not read from one table.").arg(objectName()));
    if (m_keyFields.isEmpty()) {
        for (const Schema::Table &t : Schema::tables())
            if (t.name.compare(m_updateTable, Qt::CaseInsensitive) == 0) {
                for (const Schema::Column &c : t.columns)
                    if (c.identity)
                        m_keyFields << c.name;
                if (m_keyFields.isEmpty())
                    for (const Schema::Column &c : t.columns)
                        m_keyFields << c.name;
            }
        if (m_keyFields.isEmpty())
            for (const QString &c : std::as_const(m_columns))
                m_keyFields << c;
    }
    m_updateTableResolved = true;
}

void Dataset::resolveWriteColumns()
{
    resolveUpdateTable();
    if (m_writeColumnsResolved)
        return;
    // The schema is looked up once per opening, not once per field and row.
    const Schema::Table *table = nullptr;
    for (const Schema::Table &t : Schema::tables())
        if (t.name.compare(m_updateTable, Qt::CaseInsensitive) == 0)
            table = &t;
    m_identity.clear();
    m_writable = QVector<bool>(m_columns.size(), table == nullptr); // a table we do not describe: every column is its own
    if (table) {
        for (const Schema::Column &c : table->columns) {
            if (c.identity)
                m_identity = c.name;
            for (int i = 0; i < m_columns.size(); ++i)
                if (m_columns[i].compare(c.name, Qt::CaseInsensitive) == 0)
                    m_writable[i] = !c.identity;
        }
    }
    m_writeColumnsResolved = true;
}

bool Dataset::belongsToUpdateTable(const Field *field) const
{
    return field->m_column >= 0 && m_writable.value(field->m_column, false);
}

QString Dataset::whereKey(QVariantList *values) const
{
    QStringList terms;
    const Row &stored = m_rows[rowIndex()];
    for (const QString &key : m_keyFields) {
        int column = -1;
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].compare(key, Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            throw DbError(QStringLiteral("%1 cannot be changed: its key %2 is not read.").arg(objectName(), key));
        const QVariant v = stored.value(column);
        if (!v.isValid() || v.isNull()) {
            terms << key + QStringLiteral(" is null");
        } else {
            terms << key + QStringLiteral(" = :") + key;
            values->append(v);
        }
    }
    return terms.join(QStringLiteral(" and "));
}

void Dataset::writeInsert()
{
    resolveWriteColumns();
    QStringList names;
    QVariantList values;
    for (const Field *f : m_fieldList) {
        if (!belongsToUpdateTable(f))
            continue;
        const QVariant v = m_buffer.value(f->m_column);
        if (v.isValid() && !v.isNull()) {
            names << f->name();
            values << v;
        }
    }
    const QString identity = m_identity;
    QStringList params;
    for (const QString &n : std::as_const(names))
        params << QStringLiteral(":") + n;
    const QString sql = names.isEmpty()
        ? QStringLiteral("insert into %1 default values").arg(m_updateTable)
        : QStringLiteral("insert into %1 (%2) values (%3)").arg(m_updateTable, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    Command cmd(*m_connection);
    if (identity.isEmpty()) {
        cmd.execute(sql, values);
        return;
    }
    const qint64 id = cmd.executeInsert(sql, values, identity);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(identity, Qt::CaseInsensitive) == 0)
            m_buffer[i] = static_cast<int>(id);
}

void Dataset::writeUpdate()
{
    // A second try only after the stored row was found to hold, in every
    // changed column, either what was read or what is being written.
    for (int attempt = 0; attempt < 2; ++attempt)
        if (tryUpdate() || !reconcileWithStored())
            return;
    raiseWriteConflict({});
}

bool Dataset::tryUpdate()
{
    resolveWriteColumns();
    const Row &stored = m_rows[rowIndex()];
    QStringList sets;
    QVariantList values;
    QStringList unchanged; // what this console read of the changed columns
    QVariantList readValues;
    for (const Field *f : m_fieldList) {
        if (!belongsToUpdateTable(f))
            continue;
        const QVariant v = m_buffer.value(f->m_column);
        const QVariant before = stored.value(f->m_column);
        if (Values::same(v, before))
            continue;
        sets << f->name() + QStringLiteral(" = :") + f->name();
        values << v;
        unchanged << m_connection->dialect().stillHolds(f->name(), f->kind(), before, &readValues);
    }
    if (sets.isEmpty())
        return true;
    const QString where = whereKey(&values);
    values << readValues;
    Command cmd(*m_connection);
    // Written back only where the row still holds what this console read, so
    // another console's save in between is never overwritten unseen.
    const int n = cmd.execute(QStringLiteral("update %1 set %2 where %3 and %4")
                                  .arg(m_updateTable, sets.join(QStringLiteral(", ")), where,
                                       unchanged.join(QStringLiteral(" and "))),
                              values);
    return n > 0;
}

bool Dataset::reconcileWithStored()
{
    QVariantList keyValues;
    const QString where = whereKey(&keyValues);
    QStringList columns;
    QVector<int> at;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_writable.value(i) || m_columns[i].compare(m_identity, Qt::CaseInsensitive) == 0
            || m_keyFields.contains(m_columns[i], Qt::CaseInsensitive)) {
            columns << m_columns[i];
            at << i;
        }
    Command cmd(*m_connection);
    ResultSet rs = cmd.open(QStringLiteral("select %1 from %2 where %3").arg(columns.join(QStringLiteral(", ")), m_updateTable, where),
                            keyValues);
    if (!rs.next())
        throw DbError(QStringLiteral("The row could not be saved: another user deleted it meanwhile."), QString::fromLatin1(kDeletedCode));
    // The stored copy becomes what is stored now; the edit stays, so saving
    // again replaces the other user's values knowingly, Escape takes them.
    Row &row = m_rows[rowIndex()];
    QStringList shown;
    bool harmless = true;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant now = rs.value(i);
        const QVariant read = row.value(at[i]);
        if (Values::same(now, read))
            continue;
        const QVariant mine = m_buffer.value(at[i]);
        if (Values::same(read, mine))
            m_buffer[at[i]] = now; // a column this edit leaves alone takes theirs
        else if (!Values::same(now, mine))
            harmless = false; // both changed it: theirs would be lost
        // (stored already as this edit has it, by another console or this
        // one renaming in the tree: nothing of theirs is lost)
        row[at[i]] = now;
        for (const Field *f : m_fieldList)
            if (f->m_column == at[i] && f->visible && !f->isLookup())
                shown << QStringLiteral("%1: %2").arg(f->label(), shownValue(f->kind(), now));
    }
    invalidateLookupCache();
    if (harmless)
        return true;
    raiseWriteConflict(shown);
}

void Dataset::raiseWriteConflict(const QStringList &shown)
{
    QString text = QStringLiteral("The row was changed by another user meanwhile; your change was not saved.");
    if (!shown.isEmpty())
        text += QStringLiteral("\n\nStored now:\n") + shown.join(QLatin1Char('\n'));
    text += QStringLiteral("\n\nSave again to replace the stored values with yours, or cancel (Esc) to take the stored ones.");
    throw DbError(text, QString::fromLatin1(kConflictCode));
}

void Dataset::writeDelete()
{
    resolveUpdateTable();
    QVariantList values;
    const QString where = whereKey(&values);
    Command cmd(*m_connection);
    cmd.execute(QStringLiteral("delete from %1 where %2").arg(m_updateTable, where), values);
}
