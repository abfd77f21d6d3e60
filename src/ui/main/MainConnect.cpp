// Connecting, logging in, the settings command and the status bar figures.
#include "ui/main/MainForm.h"

#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WaitCursor.h"
#include "settings/ConnectionSecrets.h"
#include "settings/RegisterUnt.h"
#include "ui/main/AboutForm.h"
#include "ui/main/ActionList.h"
#include "ui/main/LoginForm.h"
#include "ui/main/MainPanes.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/NodePanes.h"
#include "ui/main/ProjectTree.h"
#include "ui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {
// Often enough that a restarted server shows soon; the check sends nothing.
constexpr int kConnectionCheckMs = 15000;
} // namespace

void TfrmMain::cmdConnectExecute()
{
    // While a review window is open it is brought forward instead, and the command goes no
    // further.
    if (raiseReviewWindow())
        return;
    // Logging in again closes every dataset: a typed row would go unsaved.
    if (!SavePendingRow())
        return;
    // The view is cleared before the login, so after a cancelled or failed login the window stays
    // empty with browse and manager commands off.
    resetView();
    if (!LoginStep())
        return;
    LoadProjects();
    cmbProjects->setFocus();
    // TreeChange gets the tree's current item, which may be null after resetView cleared the tree.
    TreeChange(Tree->currentItem());
}

void TfrmMain::resetView()
{
    m_browseCommands = false;
    m_managerCommands = false;
    Tree->setEnabled(false);
    Tree->clear();
    cmbProjects->clear();
    CurrentProjectID = 0;
    clearPanes();
    UpdateActions();
}

bool TfrmMain::SavePendingRow()
{
    // With the connection lost nothing can be posted: no row in edit means nothing to lose;
    // otherwise the user drops the row or keeps it, and keeping it stops the caller.
    if (connectionLost()) {
        if (!panes->timesheetEditing())
            return true;
        // Nothing can be saved now; the user may still want to copy the row down.
        if (!Messages::instance().question(
                windowTitle(), QStringLiteral("The connection to the database was lost, so the timesheet row you typed "
                                              "cannot be saved.\n\nDrop the row? Choose No to keep it on the screen.")))
            return false;
        panes->CancelTimesheet();
        return true;
    }
    // Not connected means no row can be pending; connected, the result is whether the timesheet
    // posted its row, so a refused row stops reconnecting or closing.
    return !connected() || panes->PostTimesheet();
}

bool TfrmMain::LoginStep()
{
    if (!dm)
        return false;
    // Stopped here and started again only after a successful login, so the check runs only while
    // connected.
    tmrConnectionCheck->stop();
    dm->Disconnect();
    statMain->showDisconnected();

    // With nothing configured the settings dialog opens first; the login dialog still follows even
    // if nothing was added.
    if (CountConnections() == 0) {
        Messages::instance().warning(windowTitle(),
                                     QStringLiteral("There are no connections configured yet. Please configure one."));
        cmdSettingsExecute();
    }

    TfrmLogin login(this);
    QString name;
    // Loops until a login succeeds or the dialog is cancelled; a failed attempt shows the dialog
    // again with its fields as typed.
    while (Dialogs::instance().exec(login) == QDialog::Accepted) {
        name = login.cmbConnects->currentText();
        const QString userName = login.edName->text();
        // A refused login shows its reason itself; the dialog then comes back as it was.
        const WaitCursor busy;
        QString unread;
        const QString connectionString = ConnectionSecrets::forOpening(login.connectionString(name), &unread);
        // Without the kept password, the one typed here goes to the string's account.
        if (!unread.isEmpty() && login.edPassword->text().isEmpty()) {
            Messages::instance().warning(windowTitle(),
                                         QStringLiteral("The password of the connection \"%1\" could not be read from the "
                                                        "keyring: %2\n\nPlease type it in the Password field.")
                                             .arg(name, unread));
            continue;
        }
        if (dm->Connect(connectionString, userName, login.edPassword->text())) {
            statMain->showConnected(name, dm->User());
            try {
                // A failing totals query is reported but does not undo the login.
                ShowTotals(dm->OpenTaskCount(), dm->HoursToday());
            } catch (const DbError &e) {
                Messages::instance().error(AppInfo::title(), e.text());
            }
            m_managerCommands = dm->IsManager();
            m_browseCommands = true;
            tmrConnectionCheck->start();
            break;
        }
    }
    // name holds the last connection tried; it is stored only when connected, so a cancelled login
    // keeps the earlier latest connection.
    if (dm->IsConnected())
        WriteLatestConnection(name);
    UpdateActions();
    return dm->IsConnected();
}

void TfrmMain::createConnectionCheck()
{
    tmrConnectionCheck = new QTimer(this);
    tmrConnectionCheck->setObjectName(QStringLiteral("tmrConnectionCheck"));
    tmrConnectionCheck->setInterval(kConnectionCheckMs);
    connect(tmrConnectionCheck, &QTimer::timeout, this, &TfrmMain::CheckConnection);
}

void TfrmMain::CheckConnection()
{
    if (dm && dm->connection()->checkAlive())
        return;
    // The status bar heard of the loss from the connection itself.
    tmrConnectionCheck->stop();
    // The timer stays stopped until the next login; this pass disables every command whose rule
    // tests connectionLost.
    UpdateActions();
}

void TfrmMain::LoadProjects()
{
    cmbProjects->clear();
    Dataset *projects = dm->OpenProjects();
    if (!projects || !projects->isOpen())
        return;
    Field *id = projects->fieldByName(QStringLiteral("PRJ_ID"));
    Field *name = projects->fieldByName(QStringLiteral("PRJ_NAME"));
    for (projects->first(); !projects->eof(); projects->next()) {
        QString text = name->asString();
        // Trailing spaces are cut for display while kStoredNameRole keeps the name as stored, e.g.
        // "Alpha  " shows as "Alpha".
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        cmbProjects->addItem(text, id->asInteger());
        cmbProjects->setItemData(cmbProjects->count() - 1, name->asString(), kStoredNameRole);
    }
    // Loading leaves no project selected.
    cmbProjects->setCurrentIndex(-1);
}

void TfrmMain::ShowTotals(int openTasks, double hoursToday)
{
    statMain->showTotals(openTasks, hoursToday);
}

void TfrmMain::cmdSettingsExecute()
{
    TfrmSettings settings(this);
    if (Dialogs::instance().exec(settings) == QDialog::Accepted) {
        ColorTasks = settings.chkColoring->isChecked();
        // Repaints the tree so a changed colouring choice shows at once.
        Tree->viewport()->update();
    }
}

void TfrmMain::btnAboutClick()
{
    TfrmAbout about(this);
    Dialogs::instance().exec(about);
}
