/*
 * Builds a strip of tool buttons from a fixed table, one per action in table order, and keeps each
 * button's enabled state in step with the dataset behind a data source. The data source's signals,
 * a change of the navigator's own enabled state and every run call refresh the buttons through
 * updateButtons. A click goes to run, which checks that its button is enabled. An attached DbGrid
 * then carries out insert, delete, post and cancel; otherwise run calls the data source and
 * dataset inside DataSource::attempt. After each action it tries, run recomputes the buttons and
 * emits clicked.
 */
#include "ui/widgets/DbNavigator.h"

#include "db/Dataset.h"
#include "platform/Messages.h"
#include "ui/widgets/DataSource.h"
#include "ui/main/ToolIcons.h"
#include "ui/widgets/DbGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// One row of the button table: the flag, the object name that button() and tests look buttons up
// by, the tooltip that is also the accessible name, and the glyph and colour of its painted icon.
struct ButtonDef
{
    DbNavigator::Button button;
    const char *name;
    const char *hint;
    const char *glyph;
    QRgb colour;
};

const QRgb kMove = 0x37474f, kAdd = 0x2e7d32, kRemove = 0xc62828, kEdit = 0x795548, kView = 0x00796b;

// The order here is the order on screen, left to right.
const ButtonDef kButtons[] = {
    {DbNavigator::First, "nbFirst", "First record", "|\u25c0", kMove},
    {DbNavigator::Prior, "nbPrior", "Prior record", "\u25c0", kMove},
    {DbNavigator::Next, "nbNext", "Next record", "\u25b6", kMove},
    {DbNavigator::Last, "nbLast", "Last record", "\u25b6|", kMove},
    {DbNavigator::Insert, "nbInsert", "Insert record", "+", kAdd},
    {DbNavigator::Delete, "nbDelete", "Delete record", "\u2212", kRemove},
    {DbNavigator::Edit, "nbEdit", "Edit record", "\u270e", kEdit},
    {DbNavigator::Post, "nbPost", "Post edit", "\u2713", kAdd},
    {DbNavigator::Cancel, "nbCancel", "Cancel edit", "\u2717", kRemove},
    {DbNavigator::Refresh, "nbRefresh", "Refresh data", "\u21bb", kView},
};

} // namespace

DbNavigator::DbNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonDef &d : kButtons) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setToolTip(QString::fromLatin1(d.hint));
        b->setAccessibleName(QString::fromLatin1(d.hint));
        // Painted like the toolbar's, so they read the same under any icon theme.
        b->setIcon(ToolIcons::tile(QString::fromUtf8(d.glyph), QColor(d.colour)));
        b->setAutoRaise(true);
        // With no focus of their own, a click leaves the keyboard focus on the control being
        // edited, such as the grid's open cell editor.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        const Button which = d.button;
        // The flag is captured by value, so each lambda keeps its own button.
        connect(b, &QToolButton::clicked, this, [this, which] { run(which); });
        m_buttons.append({which, b});
    }
    // With no source yet no dataset is open, so every button starts disabled.
    updateButtons();
}

void DbNavigator::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        for (auto signal : {&DataSource::datasetChanged, &DataSource::rowsReset, &DataSource::currentChanged,
                            &DataSource::stateChanged})
            connect(source, signal, this, &DbNavigator::updateButtons);
    updateButtons();
}

void DbNavigator::setVisibleButtons(Buttons buttons)
{
    // A button whose flag is missing from buttons is hidden, e.g. First | Next shows two of the
    // ten; enabled states are still kept for hidden buttons.
    for (auto &[which, b] : m_buttons)
        b->setVisible(buttons.testFlag(which));
}

void DbNavigator::setFlat(bool flat)
{
    for (auto &[which, b] : m_buttons)
        b->setAutoRaise(flat);
}

QToolButton *DbNavigator::button(Button which) const
{
    for (const auto &[w, b] : m_buttons)
        if (w == which)
            return b;
    return nullptr;
}

void DbNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
}

void DbNavigator::updateButtons()
{
    // Worked example: five open rows at recNo 0 give First and Prior off, Next and Last on; at
    // recNo 4 it is the reverse. An empty open dataset leaves Insert (when modifiable) and
    // Refresh, plus Post and Cancel while editing. A read-only dataset or a read-only attached
    // grid turns Insert, Delete and Edit off.
    Dataset *ds = m_source ? m_source->dataset() : nullptr;
    const bool open = ds && ds->isOpen();
    const bool editing = open && ds->isEditing();
    const bool canModify = open && !ds->isReadOnly() && !(m_grid && m_grid->isReadOnly());
    const bool hasRows = open && !ds->isEmpty();
    const bool notFirst = hasRows && ds->recNo() > 0;
    const bool notLast = hasRows && ds->recNo() < ds->recordCount() - 1;
    for (auto &[which, b] : m_buttons) {
        bool on = false;
        switch (which) {
        case First:
        case Prior: on = notFirst; break;
        case Next:
        case Last: on = notLast; break;
        case Insert: on = canModify; break;
        case Delete: on = canModify && hasRows; break;
        case Edit: on = canModify && hasRows && !editing; break;
        case Post:
        case Cancel: on = editing; break;
        case Refresh: on = open; break;
        }
        b->setEnabled(on);
    }
}

bool DbNavigator::run(Button which)
{
    // Each case of updateButtons needs an open dataset before a button is enabled, so past this
    // check m_source and its dataset are set, and a run from code obeys the same rules as a click.
    if (!isEnabled() || !button(which) || !button(which)->isEnabled())
        return false;
    Dataset *ds = m_source->dataset();
    bool ok = false;
    switch (which) {
    case Insert:
        // Without a grid, a pending row is posted first; if posting throws, no new row is started.
        ok = m_grid ? m_grid->insertRow() : DataSource::attempt([&] {
            m_source->post();
            ds->insert();
        });
        break;
    case Delete:
        if (m_grid) {
            // The grid asks by its own flag, so the navigator's choice is copied to it before the
            // delete.
            m_grid->setConfirmDelete(m_confirmDelete);
            ok = m_grid->deleteRow();
        } else if (DataSource::attempt([&] { ds->checkDelete(); })
                   && (!m_confirmDelete || Messages::instance().confirm(AppInfo::title(), QStringLiteral("Delete record?")))) {
            ok = DataSource::attempt([&] { ds->remove(); });
        }
        break;
    case Post:
        ok = m_grid ? m_grid->postRow() : DataSource::attempt([&] { m_source->post(); });
        break;
    case Cancel:
        ok = m_grid ? m_grid->cancelRow() : DataSource::attempt([&] { m_source->cancel(); });
        break;
    case Edit:
        ok = DataSource::attempt([&] { m_source->edit(); });
        break;
    default:
        ok = DataSource::attempt([&] {
            // A pending row is saved with what the controls hold before moving on.
            m_source->post();
            // If the post above throws, the lambda stops there and the dataset does not move or
            // requery.
            switch (which) {
            case First: ds->first(); break;
            case Prior: ds->prior(); break;
            case Next: ds->next(); break;
            case Last: ds->last(); break;
            case Refresh: ds->requery(); break;
            default: break;
            }
        });
        break;
    }
    // The state may have changed even when refused, so the buttons are recomputed before clicked
    // is emitted.
    updateButtons();
    emit clicked(which);
    return ok;
}
