/*
 * Keeps the rows of a query in memory behind a cursor and lets bound controls browse, filter and
 * edit them. fetch runs the parsed SQL with the bound parameters, binds fields to the result's
 * columns and converts each value to its kind into m_rows. m_view holds indices into m_rows of the
 * rows that pass the filter, and m_cursor indexes m_view. Editing copies the current row into
 * m_buffer, setFieldValue changes that buffer, and post writes it inside a transaction before
 * copying it back into m_rows; cancel discards it. Signals to controls are held back while
 * m_disableCount is above zero, while the afterScroll handler still runs.
 */
#include "db/Dataset.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/EngineFailure.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "db/Values.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <cmath>

namespace {

// Turns a value entered for a field into its kind's type, throwing DbError on text that does not
// parse; a null or invalid value becomes a null QVariant. For example "12" for Integer gives 12,
// while "1.5" for Integer throws.
QVariant coerce(const QVariant &v, FieldKind kind)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (kind) {
    case FieldKind::Integer: {
        bool ok = false;
        const int i = v.toInt(&ok);
        if (!ok)
            throw DbError(QStringLiteral("\"%1\" is not a valid integer value.").arg(v.toString()));
        return i;
    }
    case FieldKind::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // "nan" and "inf" parse, but no sum or limit means anything with them.
        if (!ok || !std::isfinite(d))
            throw DbError(QStringLiteral("\"%1\" is not a valid number.").arg(v.toString()));
        return d;
    }
    case FieldKind::Date:
        // A date-time given for a Date keeps only its date; a date given for a DateTime gets
        // midnight.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return v.toDate();
    case FieldKind::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        return v.toDateTime();
    case FieldKind::Text:
    case FieldKind::FixedText: {
        const QString text = v.toString();
        // Text is checked by Values::checkText before it can reach the buffer.
        Values::checkText(text);
        return text;
    }
    case FieldKind::Blob:
        return v.toByteArray();
    case FieldKind::Unknown:
        break;
    }
    // Unknown kinds pass the value through unchanged.
    return v;
}

} // namespace

Dataset::Dataset(Connection *connection, const QString &name, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
    if (m_connection)
        m_connection->attach(this);
}

Dataset::~Dataset()
{
    // Pairs with the attach made in the constructor.
    if (m_connection)
        m_connection->detach(this);
}

// --- Source ----------------------------------------------------------------

void Dataset::setSql(const QString &sql)
{
    // Rows and fields belong to the old text, so the dataset is closed first.
    if (isOpen())
        close();
    m_sql = sql;
    // Cleared so plain SQL is not taken for a table; setTableName sets them again after calling
    // this.
    m_table.clear();
    m_orderBy.clear();
    const QVariantList old = m_paramValues;
    const ParsedSql oldParsed = m_parsed;
    m_parsed = ParsedSql::parse(sql);
    // Keep values bound by name where the new text reuses a name.
    m_paramValues = QVariantList(m_parsed.parameters.size());
    // Values carry over by exact name: old parameters (a, b) holding (1, 2) and new parameters (b,
    // c) give (2, null).
    for (int i = 0; i < m_parsed.parameters.size(); ++i) {
        const int j = oldParsed.parameters.indexOf(m_parsed.parameters[i]);
        if (j >= 0 && j < old.size())
            m_paramValues[i] = old[j];
    }
    // The update table and write columns are worked out anew for the new text.
    m_updateTableResolved = false;
    m_writeColumnsResolved = false;
}

void Dataset::setTableName(const QString &table, const QString &orderBy)
{
    setSql(QStringLiteral("select * from ") + table + (orderBy.isEmpty() ? QString() : QStringLiteral(" order by ") + orderBy));
    m_table = table;
    m_orderBy = orderBy;
}

void Dataset::setParameter(const QString &name, const QVariant &value)
{
    bool found = false;
    // Sets every position whose name matches without case, not only the first.
    for (int i = 0; i < m_parsed.parameters.size(); ++i)
        if (m_parsed.parameters[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_paramValues[i] = value;
            found = true;
        }
    if (!found)
        throw DbError(QStringLiteral("%1 has no parameter :%2.").arg(objectName(), name));
}

void Dataset::setParameters(const QVariantList &values)
{
    // Values are positional, so their count must equal the number of parameters.
    if (values.size() != m_parsed.parameters.size())
        throw DbError(QStringLiteral("%1 has %2 parameters but %3 values were given.")
                          .arg(objectName())
                          .arg(m_parsed.parameters.size())
                          .arg(values.size()));
    m_paramValues = values;
}

QVariant Dataset::parameter(const QString &name) const
{
    for (int i = 0; i < m_parsed.parameters.size(); ++i)
        if (m_parsed.parameters[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_paramValues.value(i);
    return QVariant();
}

void Dataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_updateTable = table;
    m_keyFields = keyFields;
    // Counts as resolved only when both a table and key fields are given.
    m_updateTableResolved = !table.isEmpty() && !keyFields.isEmpty();
    m_writeColumnsResolved = false;
}

// --- Fields ----------------------------------------------------------------

Field *Dataset::defineField(const QString &name, FieldKind kind, int size)
{
    // bindFields matches defined fields to columns when the dataset opens, so the set of fields
    // cannot change while it is open.
    if (isOpen())
        throw DbError(QStringLiteral("Fields of %1 can only be defined while it is closed.").arg(objectName()));
    // An Unknown kind or a zero size falls back to what Schema gives for the name.
    if (kind == FieldKind::Unknown)
        kind = Schema::columnKind(name);
    if (size == 0)
        size = Schema::columnSize(name);
    m_fieldStore.push_back(std::unique_ptr<Field>(new Field(this, name, kind, size)));
    Field *f = m_fieldStore.back().get();
    // Persistent fields survive reopening; fields made by bindFields are dropped on the next
    // fetch.
    f->m_persistent = true;
    m_fieldList.push_back(f);
    return f;
}

Field *Dataset::defineLookupField(const QString &name, const QString &keyField, Dataset *lookup,
                                  const QString &lookupKeyField, const QString &lookupResultField, int size)
{
    // A lookup field has no column of its own; its value is read through keyField from the other
    // dataset.
    Field *f = defineField(name, FieldKind::Text, size);
    f->m_lookupDataset = lookup;
    f->m_keyField = keyField;
    f->m_lookupKeyField = lookupKeyField;
    f->m_lookupResultField = lookupResultField;
    return f;
}

Field *Dataset::findField(const QString &name) const
{
    for (Field *f : m_fieldList)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field *Dataset::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: field '%2' not found.").arg(objectName(), name));
    return f;
}

void Dataset::bindFields(const QStringList &columns, const QVector<FieldKind> &kinds)
{
    // Fields made for the last opening go; defined ones stay and are matched anew.
    // The list only borrows from the store: it lets go first, then the store frees.
    m_fieldList.erase(std::remove_if(m_fieldList.begin(), m_fieldList.end(),
                                     [](Field *f) { return !f->m_persistent; }),
                      m_fieldList.end());
    m_fieldStore.erase(std::remove_if(m_fieldStore.begin(), m_fieldStore.end(),
                                      [](const std::unique_ptr<Field> &f) { return !f->m_persistent; }),
                       m_fieldStore.end());
    auto columnOf = [&](const QString &name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // With no defined fields, one field is made per column in column order; otherwise only the
    // defined fields are matched, columns without a field get none, and a defined non-lookup field
    // without a column throws.
    if (m_fieldList.empty()) {
        for (int i = 0; i < columns.size(); ++i) {
            m_fieldStore.push_back(std::unique_ptr<Field>(new Field(this, columns[i], kinds[i], Schema::columnSize(columns[i]))));
            Field *f = m_fieldStore.back().get();
            f->m_column = i;
            m_fieldList.push_back(f);
        }
        return;
    }
    for (Field *f : m_fieldList) {
        if (f->isLookup())
            continue;
        f->m_column = columnOf(f->name());
        if (f->m_column < 0)
            throw DbError(QStringLiteral("%1: field '%2' not found.").arg(objectName(), f->name()));
        // Only a kind that Schema also left Unknown is taken from the column.
        if (f->m_kind == FieldKind::Unknown)
            f->m_kind = kinds[f->m_column];
    }
}

// --- Lifecycle -------------------------------------------------------------

void Dataset::fetch()
{
    if (!m_connection)
        throw DbError(QStringLiteral("%1 has no connection.").arg(objectName()));
    QSqlQuery q = Command::run(*m_connection, m_parsed, m_paramValues);

    const QSqlRecord rec = q.record();
    QStringList columns;
    QVector<FieldKind> kinds;
    for (int i = 0; i < rec.count(); ++i) {
        QString name = rec.fieldName(i);
        // Schema's kind for a column name wins over the type the driver reports.
        FieldKind kind = Schema::columnKind(name);
        if (kind == FieldKind::Unknown)
            kind = Dialect::kindOfMetaType(rec.field(i).metaType().id());
        columns << name;
        kinds << kind;
    }
    bindFields(columns, kinds);
    // Defined fields decide how their column is read (a computed date, say).
    for (Field *f : m_fieldList)
        if (f->m_column >= 0 && f->kind() != FieldKind::Unknown)
            kinds[f->m_column] = f->kind();

    const Dialect &dialect = m_connection->dialect();
    QVector<Row> rows;
    const int n = columns.size();
    // Each value is converted by the dialect according to the final kind of its column.
    while (q.next()) {
        Row row(n);
        for (int i = 0; i < n; ++i)
            row[i] = dialect.fromDb(q.value(i), kinds[i]);
        rows.append(std::move(row));
    }
    // Checked after the loop, so a failure partway through the rows reaches the connection before
    // any rows are replaced.
    if (q.lastError().isValid())
        m_connection->raise(q);

    // m_rows and m_columns are replaced only after every row has been read.
    m_columns = columns;
    m_columnKinds = kinds;
    m_writeColumnsResolved = false;
    m_rows = std::move(rows);
    invalidateLookupCache();
}

void Dataset::open()
{
    if (isOpen())
        return;
    fetch();
    // The cursor starts on the first row, or at -1 when there are none, with bof set and eof set
    // only when empty.
    m_state = State::Browse;
    rebuildView();
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notifyReset();
    emit stateChanged();
    runHandler(afterOpen);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_state = State::Inactive;
    m_rows.clear();
    m_view.clear();
    m_buffer.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    invalidateLookupCache();
    notifyReset();
    emit stateChanged();
}

void Dataset::requery()
{
    ensureOpen();
    // A pending edit is posted first; the data is then reloaded and the cursor returns to the
    // first row.
    ensureBrowse();
    fetch();
    rebuildView();
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notifyReset();
}

void Dataset::openOrRequery()
{
    if (isOpen())
        requery();
    else
        open();
}

void Dataset::ensureOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("%1 is not open.").arg(objectName()));
}

void Dataset::ensureBrowse()
{
    // Leaving an edit posts it, so a move or reload saves changes first; if the post throws, the
    // move does not happen.
    if (isEditing())
        post();
}

// --- Navigation --------------------------------------------------------------

void Dataset::moveTo(int index)
{
    ensureOpen();
    ensureBrowse();
    if (m_view.isEmpty()) {
        m_cursor = -1;
        m_bof = m_eof = true;
        return;
    }
    // bof and eof record an attempt to pass either end while the cursor is clamped: with three
    // rows, next() from index 2 calls moveTo(3), sets eof and leaves the cursor on 2 without
    // notifying.
    m_bof = index < 0;
    m_eof = index >= m_view.size();
    const int target = qBound(0, index, m_view.size() - 1);
    // Controls and afterScroll are told only when the cursor actually moves.
    if (target != m_cursor) {
        m_cursor = target;
        notifyCurrent();
    }
}

void Dataset::first() { moveTo(0); }
void Dataset::last() { moveTo(m_view.size() - 1); }
void Dataset::next() { moveTo(m_cursor + 1); }
void Dataset::prior() { moveTo(m_cursor - 1); }

void Dataset::setRecNo(int index)
{
    moveTo(index);
    // A direct jump clears bof and eof unless there are no rows.
    m_bof = m_eof = m_view.isEmpty();
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    ensureOpen();
    const Field *f = fieldByName(fieldName);
    // Scans the view in order and stops on the first match; valueAt lets the current row's pending
    // buffer take part.
    for (int i = 0; i < m_view.size(); ++i) {
        if (Values::same(valueAt(i, f), value)) {
            setRecNo(i);
            return true;
        }
    }
    return false;
}

QVariant Dataset::lookup(const QString &keyField, const QVariant &keyValue, const QString &resultField) const
{
    // A null key finds nothing without building an index.
    if (!isOpen() || !keyValue.isValid() || keyValue.isNull())
        return QVariant();
    const Field *key = fieldByName(keyField);
    const Field *result = fieldByName(resultField);
    // Indices are cached per key-field name and dropped whenever m_generation differs from the one
    // they were built for.
    if (m_lookupGeneration != m_generation) {
        m_lookupIndex.clear();
        m_lookupGeneration = m_generation;
    }
    auto it = m_lookupIndex.find(key->name());
    if (it == m_lookupIndex.end()) {
        QHash<QString, int> index;
        // Scans all of m_rows, not the view, so this dataset's filter does not hide lookup
        // targets; with duplicate keys the first row wins.
        for (int r = 0; r < m_rows.size(); ++r) {
            const QString k = Values::keyText(m_rows[r].value(key->m_column));
            if (!index.contains(k))
                index.insert(k, r);
        }
        it = m_lookupIndex.insert(key->name(), index);
    }
    const int r = it->value(Values::keyText(keyValue), -1);
    // A missing key, or a result field without a column, gives null.
    if (r < 0 || result->m_column < 0)
        return QVariant();
    return m_rows[r].value(result->m_column);
}

// --- Filter ------------------------------------------------------------------

void Dataset::setFilter(const QString &filter)
{
    QVector<FilterTerm> terms;
    static const QRegularExpression andSplit(QStringLiteral(R"(\s+and\s+)"), QRegularExpression::CaseInsensitiveOption);
    // Terms are joined by "and" in any case, each as FIELD = value; a value in single quotes has
    // '' read as one quote, the word null means a null value, and anything else is kept as raw
    // text, so "A = 'it''s' and B = null" gives (A, it's) and (B, null).
    static const QRegularExpression term(QStringLiteral(R"(^\s*(\w+)\s*=\s*(.*?)\s*$)"));
    if (!filter.trimmed().isEmpty()) {
        for (const QString &part : filter.split(andSplit)) {
            const auto m = term.match(part);
            if (!m.hasMatch())
                throw DbError(QStringLiteral("The filter \"%1\" is not of the form FIELD = value.").arg(filter));
            QString v = m.captured(2);
            QVariant value;
            if (v.size() >= 2 && (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''))))
                value = v.mid(1, v.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            else if (v.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                value = QVariant();
            else
                value = v;
            terms.append({m.captured(1), value});
        }
    }
    // Terms are parsed before anything is stored, so a malformed filter throws and the old one
    // stays.
    m_filter = filter;
    m_filterTerms = terms;
    // The view is rebuilt only while filtering is on; the cursor goes to the first row that
    // passes.
    if (isOpen() && m_filtered) {
        ensureBrowse();
        rebuildView();
        m_cursor = m_view.isEmpty() ? -1 : 0;
        notifyReset();
    }
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isOpen()) {
        ensureBrowse();
        rebuildView();
        m_cursor = m_view.isEmpty() ? -1 : 0;
        notifyReset();
    }
}

bool Dataset::passesFilter(const Row &row) const
{
    // Every term must match for the row to pass; naming a field that has no column throws while
    // the view is being rebuilt.
    for (const FilterTerm &t : m_filterTerms) {
        const Field *f = findField(t.field);
        if (!f || f->m_column < 0)
            throw DbError(QStringLiteral("%1: the filter names the unknown field '%2'.").arg(objectName(), t.field));
        const QVariant v = row.value(f->m_column);
        if (!t.value.isValid())
            return !v.isValid();
        // Both sides compare as key text, ignoring case.
        if (Values::keyText(v).compare(Values::keyText(t.value), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    // With filtering off or no terms, every row is in the view.
    const bool filtering = m_filtered && !m_filterTerms.isEmpty();
    for (int r = 0; r < m_rows.size(); ++r)
        if (!filtering || passesFilter(m_rows[r]))
            m_view.append(r);
}

// --- Values ------------------------------------------------------------------

QVariant Dataset::storedValue(const Field *field) const
{
    // Reads m_rows and ignores the edit buffer; Field::oldValue relies on this.
    const int r = rowIndex();
    if (r < 0 || field->m_column < 0)
        return QVariant();
    return m_rows[r].value(field->m_column);
}

QVariant Dataset::currentValue(const Field *field) const
{
    if (!isOpen())
        return QVariant();
    // A lookup field follows its key field's current value, which may itself come from the buffer.
    if (field->isLookup()) {
        const Field *key = findField(field->keyField());
        if (!key || !field->lookupDataset())
            return QVariant();
        return field->lookupDataset()->lookup(field->lookupKeyField(), currentValue(key), field->lookupResultField());
    }
    if (isEditing() && field->m_column >= 0)
        return m_buffer.value(field->m_column);
    return storedValue(field);
}

QVariant Dataset::valueAt(int row, const Field *field) const
{
    if (row < 0 || row >= m_view.size())
        return QVariant();
    // The cursor row goes through currentValue so pending edits show; other rows are read straight
    // from m_rows.
    if (row == m_cursor)
        return currentValue(field);
    if (field->isLookup()) {
        const Field *key = findField(field->keyField());
        if (!key || !field->lookupDataset())
            return QVariant();
        return field->lookupDataset()->lookup(field->lookupKeyField(), valueAt(row, key), field->lookupResultField());
    }
    return m_rows[m_view[row]].value(field->m_column);
}

void Dataset::setFieldValue(Field *field, const QVariant &value)
{
    if (!isEditing())
        throw DbError(QStringLiteral("%1 is not being edited or inserted.").arg(objectName()));
    // Setting a lookup field searches the source dataset by its result field and stores the key it
    // finds in the key field; a null or empty value clears the key, and text found nowhere throws.
    if (field->isLookup()) {
        Field *key = fieldByName(field->keyField());
        Dataset *source = field->lookupDataset();
        if (!value.isValid() || value.isNull() || value.toString().isEmpty()) {
            setFieldValue(key, QVariant());
        } else {
            const QVariant k = source ? source->lookup(field->lookupResultField(), value, field->lookupKeyField()) : QVariant();
            if (!k.isValid())
                throw DbError(QStringLiteral("\"%1\" is not a valid value for %2.").arg(value.toString(), field->label()));
            setFieldValue(key, k);
        }
        emit fieldChanged(field);
        return;
    }
    if (field->readOnly)
        throw DbError(QStringLiteral("Field '%1' cannot be modified.").arg(field->label()));
    // coerce runs before the store, so a value it rejects leaves the buffer unchanged.
    m_buffer[field->m_column] = coerce(value, field->kind());
    if (m_disableCount == 0)
        emit fieldChanged(field);
}

// --- Editing -------------------------------------------------------------------

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (m_disableCount == 0)
        emit stateChanged();
}

void Dataset::edit()
{
    ensureOpen();
    if (isEditing())
        return;
    refuseReadOnly();
    // Editing an empty dataset starts an insert instead.
    if (m_view.isEmpty()) {
        insert();
        return;
    }
    runHandler(beforeEdit);
    m_buffer = m_rows[rowIndex()];
    setState(State::Edit);
    runHandler(afterEdit);
}

void Dataset::insert()
{
    ensureOpen();
    ensureBrowse();
    refuseReadOnly();
    runHandler(beforeInsert);
    // The new row goes before the current row, or at the end when there is no cursor. With view
    // [0,2,5] and cursor 1, rowAt is 2, indices from 2 up shift to give [0,3,6], and the insert
    // makes [0,2,3,6] with the cursor on 1.
    const int at = m_cursor < 0 ? m_view.size() : m_cursor;
    const int rowAt = at < m_view.size() ? m_view[at] : m_rows.size();
    // The empty row is added at once so the cursor has a row to point at; cancel drops it again.
    m_rows.insert(rowAt, Row(m_columns.size()));
    for (int &r : m_view)
        if (r >= rowAt)
            ++r;
    m_view.insert(at, rowAt);
    m_cursor = at;
    m_buffer = Row(m_columns.size());
    m_bof = m_eof = false;
    invalidateLookupCache();
    setState(State::Insert);
    notifyReset();
    runHandler(afterInsert);
}

void Dataset::append()
{
    ensureOpen();
    ensureBrowse();
    m_cursor = -1; // insert() then adds at the end
    insert();
}

void Dataset::refuseReadOnly() const
{
    // A database the user may not write says so once, before any typing.
    if (m_connection && m_connection->isReadOnly())
        throw DbError(m_connection->whyReadOnly());
    if (m_readOnly)
        throw DbError(QStringLiteral("%1 cannot be changed.").arg(objectName()));
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // The transaction is begun before beforePost, so the handler's reads and the write share it.
    try {
        // The rules and the write are one step: what the rules read of other
        // rows cannot change before the row is written.
        Transaction tx(*m_connection);
        runHandler(beforePost);
        if (!isEditing()) // the handler cancelled
            return;
        for (const Field *f : m_fieldList)
            if (f->required && !f->isLookup() && currentValue(f).isNull())
                throw DbError(QStringLiteral("Field '%1' must have a value.").arg(f->label()));
        if (m_state == State::Insert)
            writeInsert();
        else
            writeUpdate();
        tx.commit();
    } catch (Abort &refusal) {
        if (refusal.afterUndo) {
            const std::function<void()> show = std::move(refusal.afterUndo);
            refusal.afterUndo = nullptr;
            refusal.wasTold = true;
            show();
        }
        throw;
    } catch (const DbError &e) {
        // An edit the server's rights refuse can never be saved: it is undone,
        // as a rule's refusal undoes it, rather than offered again and again.
        if (EngineFailure::refusedByRights(e.nativeCode()))
            cancel();
        throw;
    }
    // The buffer reaches m_rows only after a commit; if anything throws, the edit stays open.
    m_rows[rowIndex()] = m_buffer;
    m_buffer.clear();
    invalidateLookupCache();
    setState(State::Browse);
    if (m_disableCount == 0)
        emit currentChanged();
    runHandler(afterPost);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    runHandler(beforeCancel);
    // Cancelling an insert also removes the placeholder row that insert added.
    if (m_state == State::Insert) {
        m_buffer.clear();
        setState(State::Browse);
        dropCurrentRow();
    } else {
        m_buffer.clear();
        setState(State::Browse);
        if (m_disableCount == 0)
            emit currentChanged();
    }
    runHandler(afterCancel);
}

void Dataset::remove()
{
    ensureOpen();
    // Deleting a row that is still being inserted only cancels it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw DbError(QStringLiteral("%1 has no row to delete.").arg(objectName()));
    refuseReadOnly();
    // canDelete runs before anything changes; after it, a pending edit is discarded, the delete is
    // written, and only then is the row dropped from memory.
    runHandler(canDelete);
    if (m_state == State::Edit) {
        m_buffer.clear();
        setState(State::Browse);
    }
    runHandler(beforeDelete);
    writeDelete();
    dropCurrentRow();
    runHandler(afterDelete);
}

void Dataset::checkDelete()
{
    ensureOpen();
    // A row being inserted is only dropped.
    if (m_state != State::Insert && !m_view.isEmpty())
        runHandler(canDelete);
}

void Dataset::dropCurrentRow()
{
    const int r = rowIndex();
    m_rows.remove(r);
    m_view.remove(m_cursor);
    // Indices above the removed row shift down and the cursor stays at the same position, or goes
    // to the new last row: view [0,2,3] with cursor 2 becomes [0,2] with cursor 1.
    for (int &v : m_view)
        if (v > r)
            --v;
    if (m_cursor >= m_view.size())
        m_cursor = m_view.size() - 1;
    m_bof = m_eof = m_view.isEmpty();
    invalidateLookupCache();
    notifyReset();
}

// --- Bound controls ------------------------------------------------------------

void Dataset::disableControls() { ++m_disableCount; }

void Dataset::enableControls()
{
    // An extra call is ignored; reaching zero sends one full refresh.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        emit rowsReset();
        emit stateChanged();
        emit currentChanged();
    }
}

void Dataset::notifyReset()
{
    if (m_disableCount == 0) {
        emit rowsReset();
        emit currentChanged();
    }
    // afterScroll runs even while the signals are held back.
    runHandler(afterScroll);
}

void Dataset::notifyCurrent()
{
    if (m_disableCount == 0)
        emit currentChanged();
    runHandler(afterScroll);
}

// --- Field -------------------------------------------------------------------------

QVariant Field::value() const { return m_dataset->currentValue(this); }

// The row as stored, ignoring any pending edit.
QVariant Field::oldValue() const { return m_dataset->storedValue(this); }

void Field::setValue(const QVariant &value) { m_dataset->setFieldValue(this, value); }

bool Field::isNull() const
{
    // Treats both an invalid and a null value as null.
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}
