/*
 * Shows a data source's dataset as a flat table, caching the column fields, the row count and the
 * current row, and refreshing on the source's signals. A new dataset or re-read rows reset the
 * model, a move of the current row repaints the old and new rows and their headers, a state change
 * repaints the current row's header, and a changed field repaints the current row. Cells are read
 * through the dataset's valueAt by row. setData moves the dataset to the row, edits and sets the
 * field inside DataSource::attempt, and counts refusals for the grid.
 */
#include "ui/widgets/DatasetModel.h"

#include "db/Dataset.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/FieldText.h"

#include <QFontMetrics>

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::datasetChanged, this, &DatasetModel::rebuild);
        connect(source, &DataSource::rowsReset, this, &DatasetModel::rebuild);
        connect(source, &DataSource::currentChanged, this, &DatasetModel::currentMoved);
        // Only the current row's header carries a state marker, so only that header needs
        // repainting when editing starts or ends.
        connect(source, &DataSource::stateChanged, this, [this] {
            if (m_current >= 0)
                emit headerDataChanged(Qt::Vertical, m_current, m_current);
        });
        connect(source, &DataSource::fieldChanged, this, [this] { refreshRow(m_current); });
    }
    rebuild();
}

Dataset *DatasetModel::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

void DatasetModel::setColumns(const QStringList &fieldNames)
{
    m_names = fieldNames;
    rebuild();
}

void DatasetModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    if (Dataset *ds = dataset()) {
        // Without names, hidden fields are skipped; with names, unknown names are dropped without
        // notice, so the column count can be smaller than the list.
        if (m_names.isEmpty()) {
            for (Field *f : ds->fields())
                if (f->visible)
                    m_columns.push_back(f);
        } else {
            for (const QString &n : std::as_const(m_names))
                if (Field *f = ds->findField(n))
                    m_columns.push_back(f);
        }
    }
    Dataset *ds = dataset();
    // A closed dataset gives zero rows and no current row, even while its columns are still
    // listed.
    m_rows = ds && ds->isOpen() ? ds->recordCount() : 0;
    m_current = ds && ds->isOpen() ? ds->recNo() : -1;
    endResetModel();
}

void DatasetModel::refreshRow(int row)
{
    if (row >= 0 && row < m_rows && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DatasetModel::currentMoved()
{
    Dataset *ds = dataset();
    // A changed record count, as after an insert or a delete, makes the cached row count stale, so
    // the model resets instead of repainting single rows.
    if (!ds || !ds->isOpen() || ds->recordCount() != m_rows) {
        rebuild();
        return;
    }
    const int before = m_current;
    m_current = ds->recNo();
    // The row left shows its stored values again, the new one its own.
    refreshRow(before);
    refreshRow(m_current);
    // before is -1 when there was no current row, and the bound keeps the header signal inside the
    // cached rows.
    if (before >= 0 && before < m_rows)
        emit headerDataChanged(Qt::Vertical, before, before);
    if (m_current >= 0 && m_current != before)
        emit headerDataChanged(Qt::Vertical, m_current, m_current);
}

Field *DatasetModel::fieldAt(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column] : nullptr;
}

int DatasetModel::columnOf(const QString &fieldName) const
{
    // Names are compared without regard to case, so "Hours" and "hours" find the same column; -1
    // when none matches.
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (m_columns[i]->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DatasetModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void DatasetModel::setColumnReadOnly(int column, bool readOnly)
{
    // Read-only columns are kept by position, not by field, and rebuild does not clear them, so
    // they stay on the same positions when setColumns changes which field sits there.
    if (readOnly)
        m_readOnlyColumns.insert(column);
    else
        m_readOnlyColumns.remove(column);
}

bool DatasetModel::isColumnReadOnly(int column) const
{
    return m_readOnlyColumns.contains(column);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // Rows past the cached count answer nothing.
    if (!index.isValid() || index.row() >= m_rows)
        return QVariant();
    const Field *f = fieldAt(index.column());
    Dataset *ds = dataset();
    if (!f || !ds)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // The display role goes through FieldText::display, while the edit role hands the raw
        // value to editors, for example a QDate for the calendar editor.
        return FieldText::display(f, ds->valueAt(index.row(), f));
    case Qt::EditRole: {
        const QVariant v = ds->valueAt(index.row(), f);
        return v;
    }
    // Integer and Float fields align right; every other kind aligns left.
    case Qt::TextAlignmentRole:
        if (f->kind() == FieldKind::Integer || f->kind() == FieldKind::Float)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Dataset *ds = dataset();
    Field *f = fieldAt(index.column());
    // attempt catches Abort and DbError, so a refused value or a failed edit returns false here
    // and raises m_refused. The grid compares that counter before and after commitData to learn
    // whether a commit was taken.
    const bool ok = DataSource::attempt([&] {
        if (ds->recNo() != index.row())
            ds->setRecNo(index.row());
        // A string from a text editor is parsed by the field's kind; other values, such as a QDate
        // from the calendar, pass through unchanged.
        const QVariant v = value.typeId() == QMetaType::QString ? FieldText::parse(f, value.toString()) : value;
        if (!ds->isEditing()) {
            const QVariant before = ds->valueAt(index.row(), f);
            // Confirming a cell unchanged starts no edit.
            if (FieldText::display(f, before) == FieldText::display(f, v))
                return;
            m_source->edit();
        }
        // Once the record is in editing, the value is set even when it equals the stored one.
        f->setValue(v);
    });
    if (ok)
        refreshRow(index.row());
    else
        ++m_refused;
    return ok;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *f = fieldAt(section);
        if (!f)
            return QVariant();
        if (role == Qt::DisplayRole)
            return f->label();
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        Dataset *ds = dataset();
        // Only the current row's header shows a marker: "I" while editing, "*" while inserting, a
        // triangle otherwise; every other row shows empty text.
        if (ds && section == m_current)
            return indicator(int(ds->state()));
        return QString();
    }
    return QVariant();
}

QString DatasetModel::indicator(int state)
{
    switch (Dataset::State(state)) {
    case Dataset::State::Edit:
        return QStringLiteral("I");
    case Dataset::State::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("\u25b6");
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Field *f = fieldAt(index.column());
    Dataset *ds = dataset();
    // A cell is editable only when the model, the dataset, the column and the field all allow
    // writing, and never for a Blob field.
    if (f && ds && !m_readOnly && !ds->isReadOnly() && !isColumnReadOnly(index.column()) && !f->readOnly
        && f->kind() != FieldKind::Blob)
        flags |= Qt::ItemIsEditable;
    return flags;
}
