/*
 * Edits the tree-colouring flag and the named connections, working on m_connections, a list of
 * "name=connection string" entries read at construction. The editable combo lists only the names;
 * Add opens ConnectionEditor for the typed name, updating an existing entry or appending a new
 * one, and Del removes the matching entry and item. Each change enables OK, which starts disabled.
 * btnOkClick writes both settings and accepts only when the connection list was written.
 */
#include "ui/settings/SettingsForm.h"

#include "platform/ConnectionEditor.h"
#include "platform/Help.h"
#include "platform/Messages.h"
#include "settings/RegisterUnt.h"
#include "ui/main/HelpContext.h"
#include "ui/main/ToolIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString entryName(const QString &entry)
{
    // The name part of a "name=connection string" entry, as SplitConnectionEntry splits it.
    return SplitConnectionEntry(entry).name;
}
} // namespace

TfrmSettings::TfrmSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    // A dialog's border: a caption and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::Settings);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    // An etched line on all four sides, whatever the style draws for panels.
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    chkColoring = new QCheckBox(QStringLiteral("&Color tasks on project tree"), Bevel1);
    chkColoring->setObjectName(QStringLiteral("chkColoring"));
    chkColoring->setToolTip(QStringLiteral("Slows down operation by performing extra queries"));
    laConnections = new QLabel(QStringLiteral("&Connections:"), Bevel1);
    laConnections->setObjectName(QStringLiteral("laConnections"));
    cmbConnects = new QComboBox(Bevel1);
    cmbConnects->setObjectName(QStringLiteral("cmbConnects"));
    cmbConnects->setEditable(true);
    // With NoInsert, pressing Enter on a typed name adds no item; a name is listed only after
    // btnAddClick stores a connection for it.
    cmbConnects->setInsertPolicy(QComboBox::NoInsert);
    cmbConnects->setMinimumContentsLength(20);
    cmbConnects->setToolTip(QStringLiteral("Type in a new name to add connection"));
    laConnections->setBuddy(cmbConnects);
    btnAdd = new QToolButton(Bevel1);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setIcon(ToolIcons::named({QStringLiteral("configure"), QStringLiteral("document-edit")}, QStringLiteral("…"),
                                      QColor(0x2e, 0x7d, 0x32)));
    btnAdd->setToolTip(QStringLiteral("Configure the selected connection"));
    // Add and Delete stay disabled until the combo holds a non-blank name, as cmbConnectsChange
    // decides.
    btnAdd->setEnabled(false);
    btnDel = new QToolButton(Bevel1);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnDel->setIcon(ToolIcons::named({QStringLiteral("edit-delete"), QStringLiteral("list-remove")}, QStringLiteral("×"),
                                      QColor(0xb7, 0x1c, 0x1c)));
    btnDel->setToolTip(QStringLiteral("Delete the selected connection"));
    btnDel->setEnabled(false);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK stays disabled until a setting changes, so an untouched dialog can only be cancelled.
    btnOk->setEnabled(false);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(laConnections);
    row->addWidget(cmbConnects, 1);
    row->addWidget(btnAdd);
    row->addWidget(btnDel);
    auto *inside = new QVBoxLayout(Bevel1);
    inside->addWidget(chkColoring);
    inside->addSpacing(4);
    inside->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The tool buttons come after Cancel in the tab order.
    setTabOrder(chkColoring, cmbConnects);
    setTabOrder(cmbConnects, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, btnAdd);
    setTabOrder(btnAdd, btnDel);

    // Reading the stored choice is not a change of it.
    {
        const QSignalBlocker quiet(chkColoring);
        chkColoring->setChecked(ReadColorTasks());
    }
    ReadConnections(&m_connections);
    for (const QString &entry : std::as_const(m_connections))
        cmbConnects->addItem(entryName(entry));
    // Nothing is selected at first, and the signals are not connected yet, so Add and Delete stay
    // disabled.
    cmbConnects->setCurrentIndex(-1);
    cmbConnects->setEditText(QString());

    connect(chkColoring, &QCheckBox::toggled, this, &TfrmSettings::chkColoringClick);
    connect(cmbConnects, &QComboBox::editTextChanged, this, &TfrmSettings::cmbConnectsChange);
    // Both signals are needed: typing changes the text, and picking from the list changes the
    // index.
    connect(cmbConnects, &QComboBox::currentIndexChanged, this, &TfrmSettings::cmbConnectsChange);
    connect(btnAdd, &QToolButton::clicked, this, &TfrmSettings::btnAddClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmSettings::btnDelClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSettings::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmSettings::indexOfEntry(const QString &name) const
{
    // Names match case-insensitively, so "Main" and "main" find the same entry.
    for (int i = 0; i < m_connections.size(); ++i)
        if (entryName(m_connections[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfrmSettings::cmbConnectsChange()
{
    const bool named = !cmbConnects->currentText().trimmed().isEmpty();
    btnAdd->setEnabled(named);
    btnDel->setEnabled(named);
}

void TfrmSettings::chkColoringClick()
{
    btnOk->setEnabled(true);
}

void TfrmSettings::btnAddClick()
{
    const QString name = cmbConnects->currentText().trimmed();
    // The list keeps "name=string": a name with '=' would split in the wrong place.
    const QString problem = ConnectionNameProblem(name);
    if (!problem.isEmpty()) {
        Messages::instance().warning(windowTitle(), problem);
        cmbConnects->setFocus();
        return;
    }
    const int index = indexOfEntry(name);
    // An existing entry's connection string is the editor's starting point; a new name starts from
    // an empty one.
    const QString old = index >= 0 ? SplitConnectionEntry(m_connections[index]).connectionString : QString();
    const QString edited = ConnectionEditor::instance().edit(this, old);
    // An empty or unchanged result leaves the list as it was and does not enable OK.
    if (edited.isEmpty() || edited == old)
        return;
    btnOk->setEnabled(true);
    if (index >= 0)
        m_connections[index] = JoinConnectionEntry(entryName(m_connections[index]), edited);
    else
        m_connections.append(JoinConnectionEntry(name, edited));
    // Fixed-string matching is case-insensitive, so no second item appears for a name differing
    // only in case.
    if (cmbConnects->findText(name, Qt::MatchFixedString) < 0)
        cmbConnects->addItem(name);
}

void TfrmSettings::btnDelClick()
{
    // The item is found case-insensitively from the typed text; text matching no item deletes
    // nothing.
    const int item = cmbConnects->findText(cmbConnects->currentText(), Qt::MatchFixedString);
    if (item < 0)
        return;
    const int index = indexOfEntry(cmbConnects->itemText(item));
    if (index >= 0)
        m_connections.removeAt(index);
    // After the item is removed the combo is left with no selection and empty text, so
    // cmbConnectsChange disables Add and Delete.
    cmbConnects->setEditText(QString());
    cmbConnects->removeItem(item);
    cmbConnects->setCurrentIndex(-1);
    cmbConnects->setEditText(QString());
    btnOk->setEnabled(true);
}

void TfrmSettings::btnOkClick()
{
    // The colouring flag is written first, and stays written even when saving the connections
    // fails below.
    WriteColorTasks(chkColoring->isChecked());
    // The dialog stays open with the changes, so nothing is lost unseen.
    QStringList notKept;
    // notKept collects texts about entries WriteConnections did not keep; each is shown as a
    // warning before the dialog closes.
    if (!WriteConnections(&m_connections, &notKept)) {
        Messages::instance().error(
            windowTitle(), QStringLiteral("The settings could not be saved to \"%1\". Check that this file and its "
                                          "folder can be written, then press OK again, or Cancel to give up the changes.")
                               .arg(QDir::toNativeSeparators(SettingsFilePath())));
        return;
    }
    for (const QString &text : std::as_const(notKept))
        Messages::instance().warning(windowTitle(), text);
    accept();
}
