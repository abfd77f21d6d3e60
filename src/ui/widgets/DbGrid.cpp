/*
 * Shows a data source's dataset in an editable table through DatasetModel, with FieldDelegate
 * choosing each cell's editor by the field's kind. The grid and the dataset keep their current
 * rows in step: followDataset moves the cursor to the dataset's row with m_following set, and a
 * cursor move by the user posts the edited row and moves the dataset with m_moving set, so neither
 * direction sets off the other. The grid registers commitEditor as a committer, so a save first
 * takes the open cell editor's text. Insert, Ctrl+Delete, Escape and Enter insert, delete, cancel
 * and post the row.
 */
#include "ui/widgets/DbGrid.h"

#include "db/Dataset.h"
#include "platform/Messages.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DateFormat.h"
#include "ui/widgets/FieldText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// Editors by the kind of the field: a calendar for days, the names of the
// lookup's rows for a lookup, a plain box for everything else so that any
// typed text reaches the field's own check.
class FieldDelegate : public QStyledItemDelegate
{
public:
    FieldDelegate(DatasetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const Field *f = m_model->fieldAt(index.column());
        // A lookup field gets a combo holding the lookup's result field for every lookup row;
        // without that result field the list stays empty.
        if (f && f->isLookup() && f->lookupDataset()) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cellLookup"));
            const Dataset *list = f->lookupDataset();
            const Field *name = list->findField(f->lookupResultField());
            if (name)
                for (int r = 0; r < list->recordCount(); ++r)
                    combo->addItem(list->valueAt(r, name).toString());
            return combo;
        }
        if (f && (f->kind() == FieldKind::Date || f->kind() == FieldKind::DateTime)) {
            auto *edit = new QDateEdit(parent);
            edit->setObjectName(QStringLiteral("cellDate"));
            edit->setCalendarPopup(true);
            // The same range and four-digit-year format as DbDatePicker, so a typed year cannot
            // land in the wrong century.
            edit->setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 31));
            edit->setDisplayFormat(shortDateFormat());
            return edit;
        }
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("cellEdit"));
        edit->setFrame(false);
        if (f && f->size() > 0 && (f->kind() == FieldKind::Text || f->kind() == FieldKind::FixedText))
            edit->setMaxLength(f->size());
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // findText answers -1 for a value not in the list, which leaves the combo with no
            // selection.
            combo->setCurrentIndex(combo->findText(v.toString()));
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            // An empty date opens the editor on today.
            date->setDate(d.isValid() ? d : QDate::currentDate());
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // The box starts from the display text, so setModelData can compare against it and the
            // model parses the text back.
            edit->setText(index.data(Qt::DisplayRole).toString());
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentText());
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            // The date is always handed over; the model starts no edit when it matches the stored
            // value.
            model->setData(index, date->date());
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // Nothing typed changes nothing.
            if (edit->text() != index.data(Qt::DisplayRole).toString())
                model->setData(index, edit->text());
        }
    }

private:
    DatasetModel *m_model;
};

} // namespace

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new DatasetModel(this);
    setModel(m_model);
    setItemDelegate(new FieldDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setShowGrid(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A re-read keeps the widths the user gave the columns; new columns get the fields' own.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_widths.clear();
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_widths << columnWidth(c);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_widths.size() == m_model->columnCount()) {
            for (int c = 0; c < m_widths.size(); ++c)
                setColumnWidth(c, m_widths[c]);
        } else {
            fitColumnsToFields();
        }
        followDataset();
    });
}

void DbGrid::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_model->setDataSource(source);
    if (source) {
        connect(source, &DataSource::currentChanged, this, &DbGrid::followDataset);
        source->addCommitter(this, [this] { return commitEditor(); });
    }
    followDataset();
}

void DbGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
    if (readOnly)
        closeOpenEditor();
}

void DbGrid::fitColumnsToFields()
{
    // Without a display width a column gets its size clamped to 4–30 characters: a size-100 field
    // with an average character width of 7 gives 30 * 7 + 8 = 218 pixels, unless the title needs
    // more.
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field *f = m_model->fieldAt(c);
        const int title = fontMetrics().horizontalAdvance(f->label()) + 12;
        int width = 0;
        if (f->displayWidth <= 0 && (f->kind() == FieldKind::Date || f->kind() == FieldKind::DateTime)) {
            // As wide as the longest day the locale writes.
            width = fontMetrics().horizontalAdvance(FieldText::display(f, QDate(2026, 12, 28))) + 16;
        } else {
            const int chars = f->displayWidth > 0 ? f->displayWidth : qBound(4, f->size(), 30);
            width = chars * charWidth + 8;
        }
        setColumnWidth(c, qMax(width, title));
    }
}

void DbGrid::followDataset()
{
    if (m_moving)
        return;
    Dataset *ds = m_model->dataset();
    // There is nothing to follow without an open dataset, a current row or any column.
    if (!ds || !ds->isOpen() || ds->recNo() < 0 || m_model->columnCount() == 0)
        return;
    // The cursor keeps the column the user was in, or starts in the first one.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = m_model->index(ds->recNo(), column);
    if (currentIndex() == target)
        return;
    // m_following keeps currentChanged from moving the dataset back to where the cursor came from.
    m_following = true;
    setCurrentIndex(target);
    m_following = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // columnEntered is sent for every change of column, including those made by followDataset.
    if (current.isValid() && current.column() != previous.column())
        emit columnEntered(current.column());
    // Only a move by the user onto a different row reaches the dataset.
    if (m_following || !current.isValid())
        return;
    Dataset *ds = m_model->dataset();
    if (!ds || !ds->isOpen() || current.row() == ds->recNo())
        return;
    // Leaving a row posts it; a refused row keeps the grid on it.
    m_moving = true;
    // A refused post throws Abort before setRecNo, so the dataset stays on the edited row.
    const bool ok = DataSource::attempt([&] {
        if (m_source->isEditing())
            m_source->post();
        ds->setRecNo(current.row());
    });
    m_moving = false;
    // Queued so the cursor goes back to the dataset's row after the view finishes its own change
    // of current index.
    if (!ok)
        QMetaObject::invokeMethod(this, &DbGrid::followDataset, Qt::QueuedConnection);
}

bool DbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A read-only grid refuses every edit trigger.
    if (m_readOnly)
        return false;
    return QTableView::edit(index, trigger, event);
}

bool DbGrid::commitEditor()
{
    if (state() != EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        editor = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    if (!editor)
        return true;
    // A refusal is detected through the model's counter: setData raises it when the value is
    // refused during commitData.
    const int failures = m_model->refusedWrites();
    commitData(editor);
    // The editor is closed whether or not its value was taken.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return m_model->refusedWrites() == failures;
}

void DbGrid::closeOpenEditor()
{
    if (state() != EditingState)
        return;
    // RevertModelCache closes the editor without writing its text.
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool DbGrid::insertRow()
{
    if (m_readOnly || !m_source || !m_source->canModify())
        return false;
    commitEditor();
    // The post and the insert share one attempt, so a refused post keeps the insert from running.
    const bool ok = DataSource::attempt([&] {
        if (m_source->isEditing())
            m_source->post();
        m_source->dataset()->insert();
    });
    // Moves the cursor onto the row the insert made current.
    followDataset();
    setFocus();
    return ok;
}

bool DbGrid::deleteRow()
{
    if (m_readOnly || !m_source || !m_source->canModify() || !m_source->hasCurrentRow())
        return false;
    // A row the rules keep is refused before the user is asked to confirm it.
    if (!DataSource::attempt([&] { m_source->dataset()->checkDelete(); }))
        return false;
    // The question is asked only when m_confirmDelete is set.
    if (m_confirmDelete && !Messages::instance().confirm(AppInfo::title(), QStringLiteral("Delete record?")))
        return false;
    // The open editor is dropped without writing before the row is removed.
    closeOpenEditor();
    return DataSource::attempt([&] { m_source->dataset()->remove(); });
}

bool DbGrid::postRow()
{
    if (!m_source)
        return false;
    return DataSource::attempt([&] { m_source->post(); });
}

bool DbGrid::cancelRow()
{
    if (!m_source)
        return false;
    closeOpenEditor();
    return DataSource::attempt([&] { m_source->cancel(); });
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is masked out so the keypad's Enter, Insert and Delete keys match the
    // plain ones.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab walks the cells; with Ctrl it leaves the grid, as in other desktop grids.
        if (mods & Qt::ControlModifier) {
            QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            return;
        }
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            insertRow();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            deleteRow();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_source && m_source->isEditing()) {
            cancelRow();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With an editor open, Enter goes to the view to commit the cell; without one, Enter posts
        // the row being edited.
        if (state() != EditingState && m_source && m_source->isEditing()) {
            postRow();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}
