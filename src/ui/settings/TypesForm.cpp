/*
 * Maintains the task types of the data module's Types dataset through a read-only grid for
 * choosing and a DbEdit for typing the name. Add appends a row and moves focus to the edit; while
 * the row is being edited, an event filter on the window and its controls turns Enter into a post
 * and Esc into a cancel. Delete asks first and then checks CanDeleteType. Add and Delete are
 * enabled only for a manager while no row is being edited, and the dialog refuses to close during
 * an edit.
 */
#include "ui/settings/TypesForm.h"

#include "data/MainDM.h"
#include "platform/Help.h"
#include "platform/Messages.h"
#include "ui/main/HelpContext.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmTypes::TfrmTypes(TdmMain *dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmTypes"));
    setWindowTitle(QStringLiteral("Task types"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::Types);
    const double scale = logicalDpiX() / 96.0;
    auto px = [scale](int v) { return qRound(v * scale); };

    dsTypes = new DataSource(this);
    dsTypes->setObjectName(QStringLiteral("dsTypes"));
    dsTypes->setDataset(dm->Types);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    grdTypes = new DbGrid(Bevel1);
    grdTypes->setObjectName(QStringLiteral("grdTypes"));
    grdTypes->datasetModel()->setColumns({QStringLiteral("TYP_NAME")});
    grdTypes->setDataSource(dsTypes);
    // For choosing only: names are typed into the box below.
    grdTypes->setReadOnly(true);
    grdTypes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTypes->horizontalHeader()->hide();
    grdTypes->verticalHeader()->hide();
    grdTypes->horizontalHeader()->setStretchLastSection(true);
    // As wide as the box and buttons below it, never narrower than designed.
    grdTypes->setMinimumSize(px(121), px(153));
    // Ignoring the grid's width hint lets the edit and buttons set the frame's width, with the
    // minimum still applying.
    grdTypes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    Edit = new DbEdit(Bevel1);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setDataSource(dsTypes);
    Edit->setDataField(QStringLiteral("TYP_NAME"));

    btnAdd = new QPushButton(QStringLiteral("&Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDel = new QPushButton(QStringLiteral("&Delete"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    for (QPushButton *b : {btnAdd, btnDel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(px(66));
    }

    auto *inner = new QVBoxLayout(Bevel1);
    inner->setContentsMargins(px(8), px(8), px(8), px(8));
    inner->setSpacing(px(7));
    inner->addWidget(grdTypes, 1);
    inner->addWidget(Edit);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(px(6));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(px(8), px(8), px(8), px(8));
    layout->setSpacing(px(7));
    layout->addWidget(Bevel1, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmTypes::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmTypes::btnDelClick);
    // Any change of state, current row or whole rowset re-runs the button enabling.
    for (auto signal : {&DataSource::stateChanged, &DataSource::currentChanged, &DataSource::rowsReset})
        connect(dsTypes, signal, this, &TfrmTypes::dsTypesDataChange);

    // The window sees every key before its controls do.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(grdTypes), static_cast<QWidget *>(Edit),
                       static_cast<QWidget *>(btnAdd), static_cast<QWidget *>(btnDel)})
        w->installEventFilter(this);
    // m_manager is still false here, so both buttons start disabled until showEvent sets it.
    dsTypesDataChange();
}

void TfrmTypes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The manager right is read again each time the program shows the dialog.
    m_manager = m_dm->IsConnected() && m_dm->IsManager();
    dsTypesDataChange();
    grdTypes->setFocus();
}

void TfrmTypes::dsTypesDataChange()
{
    const bool browsing = !dsTypes->isEditing();
    btnAdd->setEnabled(m_manager && browsing);
    btnDel->setEnabled(m_manager && browsing);
}

void TfrmTypes::btnAddClick()
{
    Edit->setFocus();
    // Focus moves to the edit before the append, so the new row's name can be typed at once; the
    // resulting state change disables both buttons.
    DataSource::attempt([this] { m_dm->Types->append(); });
}

void TfrmTypes::btnDelClick()
{
    Dataset *types = m_dm->Types;
    if (!types->isOpen() || types->isEmpty())
        return;
    // The id and the name are read before the question, while the row to delete is still current.
    const int id = types->fieldByName(QStringLiteral("TYP_ID"))->asInteger();
    const QString name = Edit->text();
    if (!Messages::instance().question(windowTitle(), QStringLiteral("Delete the type \"%1\"?").arg(name)))
        return;
    // The usage check runs only after confirmation; when it fails, the row stays and a warning
    // names the type.
    if (m_dm->CanDeleteType(id))
        DataSource::attempt([types] { types->remove(); });
    else
        Messages::instance().warning(
            windowTitle(), QStringLiteral("Type \"%1\" is assigned to some tasks and cannot be deleted!").arg(name));
}

bool TfrmTypes::FormKeyDown(int key)
{
    // Outside editing no key is taken, so, for example, Esc reaches the dialog and closes it as
    // usual.
    if (!dsTypes->isEditing())
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // When the edit's text cannot be written to the field, the key is consumed and the row
        // stays in editing.
        if (!Edit->writeToField())
            return true;
        if (Edit->text().trimmed().isEmpty()) {
            Messages::instance().warning(windowTitle(),
                                         QStringLiteral("A task type needs a name. Type one, or press Esc to drop it."));
            return true;
        }
        // A refused save stays in editing, to be corrected or given up with Esc.
        if (DataSource::attempt([this] { dsTypes->post(); }))
            grdTypes->setFocus();
        return true;
    }
    if (key == Qt::Key_Escape) {
        DataSource::attempt([this] { dsTypes->cancel(); });
        // After the cancel the edit reloads the field's value instead of keeping the discarded
        // text.
        Edit->reload();
        grdTypes->setFocus();
        return true;
    }
    return false;
}

bool TfrmTypes::eventFilter(QObject *watched, QEvent *event)
{
    // The same filter sits on the dialog and its controls; returning true stops Enter or Esc
    // before the control handles it.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TfrmTypes::FormCloseQuery() const
{
    // A half-typed type is finished with Enter or Esc first.
    return !dsTypes->isEditing();
}

void TfrmTypes::done(int result)
{
    // While a type is being edited every way of closing, including the close button, is refused
    // until Enter or Esc ends the edit.
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
