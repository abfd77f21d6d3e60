/*
 * Binds a combo box to one key field of a data source and fills it from a second dataset. Each
 * list row becomes an item whose text is the list field and whose data is the key field. The data
 * source's signals and the list's reset drive reload, which selects the item whose key matches the
 * bound field; fillList rebuilds the items and then reloads. A user's pick flows through
 * userChose, the optional check and writeKey into the record. m_loading marks the combo's own
 * selection changes, and the read-only flag stops typing, clicks, the wheel and the popup from
 * changing the choice.
 */
#include "ui/widgets/DbLookupCombo.h"

#include "db/Dataset.h"
#include "platform/Messages.h"
#include "ui/widgets/DataSource.h"

#include <QKeyEvent>

DbLookupCombo::DbLookupCombo(QWidget *parent) : QComboBox(parent)
{
    // Not editable and no inserts: the items come only from the list dataset, so every item
    // carries a key.
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt emits activated for user picks only, not for setCurrentIndex, so reload's own selection
    // changes never reach writeKey through this connection.
    connect(this, qOverload<int>(&QComboBox::activated), this, &DbLookupCombo::userChose);
}

void DbLookupCombo::setDataSource(DataSource *source)
{
    // Drops every connection from the old source to this combo, so it stops following that source.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        for (auto signal : {&DataSource::datasetChanged, &DataSource::rowsReset, &DataSource::currentChanged,
                            &DataSource::stateChanged})
            connect(source, signal, this, &DbLookupCombo::reload);
        // Only a change to the bound field needs a reload; changes to other fields leave the
        // selection as it is.
        connect(source, &DataSource::fieldChanged, this, [this](Field *f) {
            if (f == field())
                reload();
        });
    }
    reload();
}

void DbLookupCombo::setDataField(const QString &name)
{
    m_fieldName = name;
    reload();
}

Field *DbLookupCombo::field() const
{
    return m_source ? m_source->field(m_fieldName) : nullptr;
}

void DbLookupCombo::setListSource(Dataset *list, const QString &keyField, const QString &listField)
{
    // Same as for the data source: the old list no longer triggers refills.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list)
        connect(list, &Dataset::rowsReset, this, &DbLookupCombo::fillList);
    fillList();
}

void DbLookupCombo::fillList()
{
    // Set while items are cleared and added, so the selection changes this causes are not taken
    // for user picks.
    m_loading = true;
    clear();
    // A closed list, or a key or list field it lacks, leaves the combo empty. Otherwise items
    // follow the list's row order.
    if (m_list && m_list->isOpen()) {
        const Field *key = m_list->findField(m_keyField);
        const Field *name = m_list->findField(m_listField);
        if (key && name)
            for (int r = 0; r < m_list->recordCount(); ++r)
                addItem(m_list->valueAt(r, name).toString(), m_list->valueAt(r, key));
    }
    m_loading = false;
    // The rebuilt items select nothing until reload matches the bound field again.
    reload();
}

void DbLookupCombo::reload()
{
    m_loading = true;
    const Field *f = field();
    int index = -1;
    // Keys are compared as strings, so a field holding 7 matches item data 7 or "7" alike, and the
    // first match wins. No current row, a NULL field or no match gives index -1, an empty box.
    if (f && m_source->hasCurrentRow() && !f->isNull()) {
        const QString key = f->value().toString();
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemData(i).toString() == key)
                index = i;
    }
    setCurrentIndex(index);
    m_loading = false;
}

QVariant DbLookupCombo::keyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

bool DbLookupCombo::writeKey(const QVariant &key)
{
    Field *f = field();
    if (!f || !m_source->hasCurrentRow())
        return false;
    // Edit and write share one attempt, so if edit throws the value is not written. Reload runs
    // whatever the outcome, so the box shows what the field holds, e.g. the old key after a
    // refusal.
    const bool ok = DataSource::attempt([&] {
        m_source->edit();
        f->setValue(key);
    });
    reload();
    return ok;
}

void DbLookupCombo::userChose(int index)
{
    if (m_loading || m_readOnly)
        return;
    // Index -1 yields an invalid key, which writeKey stores as NULL; the check is asked only about
    // real keys.
    const QVariant key = index >= 0 ? itemData(index) : QVariant();
    if (check && key.isValid()) {
        const QString refusal = check(key);
        if (!refusal.isEmpty()) {
            Messages::instance().warning(AppInfo::title(), refusal);
            // Puts the selection back to the key the field still holds.
            reload();
            return;
        }
    }
    if (!writeKey(key))
        reload();
}

void DbLookupCombo::keyPressEvent(QKeyEvent *event)
{
    // These keys keep the base handling even in a read-only list, so the list can still be left
    // with the keyboard.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_F1:
        QComboBox::keyPressEvent(event);
        return;
    case Qt::Key_Delete:
        // A plain Delete in a changeable list goes to the owner through deletePressed instead of
        // the combo's own handling; with modifiers it falls through to the normal path.
        if (!m_readOnly && event->modifiers() == Qt::NoModifier) {
            emit deletePressed();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (m_readOnly) {
        // An ignored key travels on to the parent widget.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupCombo::mousePressEvent(QMouseEvent *event)
{
    // A click still focuses a read-only list but opens nothing.
    if (m_readOnly) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QComboBox::mousePressEvent(event);
}

void DbLookupCombo::wheelEvent(QWheelEvent *event)
{
    if (!m_readOnly)
        QComboBox::wheelEvent(event);
}

void DbLookupCombo::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}
