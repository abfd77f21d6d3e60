// The main window's command set and its enabling rules.
#include "ui/main/MainForm.h"

#include "ui/main/ActionList.h"
#include "ui/main/ProjectTree.h"
#include "ui/main/ToolIcons.h"
#include "ui/reports/ReportsForm.h"

#include <QAction>

void TfrmMain::createActions()
{
    // One row per command: the member that receives the created action, its object name, texts,
    // shortcut, a fallback glyph with its colour, and the theme icon names.
    struct Def
    {
        QAction **member;
        const char *name;
        const char *caption;
        const char *hint; // nullptr: as the caption
        QKeySequence shortcut;
        const char *glyph;
        QColor colour;
        // Freedesktop names, the first one the theme has wins; a symbolic one first
        // where the theme's old full-colour one is too pale to look enabled.
        QStringList icons;
    };
    const QColor connectColour(0x2e, 0x7d, 0x32), viewColour(0x00, 0x79, 0x6b), projectColour(0x1f, 0x4e, 0x8c),
        itemColour(0xd8, 0x6b, 0x00), attachColour(0x6a, 0x1b, 0x9a), editColour(0x79, 0x55, 0x48),
        reviewColour(0xad, 0x14, 0x57);
    // The loop below fills each row's member, so every cmd* member named here is set before any
    // handler or rule refers to it.
    const Def defs[] = {
        {&cmdConnect, "cmdConnect", "Connect to database", nullptr, QKeySequence(Qt::CTRL | Qt::Key_N), "\u21c4", connectColour, {"network-connect", "network-wired"}},
        {&cmdFilter, "cmdFilter", "Filter", "Set filter for tasks and timesheet", QKeySequence(Qt::CTRL | Qt::Key_I), "F", viewColour, {"view-filter", "edit-find"}},
        {&cmdRefresh, "cmdRefresh", "Refresh", "Refresh the tree", QKeySequence(Qt::CTRL | Qt::Key_R), "\u21bb", viewColour, {"view-refresh-symbolic", "view-refresh"}},
        {&cmdCreateProject, "cmdCreateProject", "Create New Project", nullptr, QKeySequence(Qt::CTRL | Qt::Key_J), "P+", projectColour, {"folder-new", "document-new"}},
        {&cmdRenameProject, "cmdRenameProject", "Rename project", nullptr, QKeySequence(Qt::CTRL | Qt::Key_E), "P\u270e", projectColour, {"edit-rename", "document-edit"}},
        {&cmdDeleteProject, "cmdDeleteProject", "Delete project", nullptr, QKeySequence(Qt::CTRL | Qt::Key_D), "P\u2212", projectColour, {"edit-delete", "user-trash"}},
        {&cmdInsNode, "cmdInsNode", "Insert item", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Insert), "+", itemColour, {"list-add"}},
        {&cmdEditNode, "cmdEditNode", "Edit item", nullptr, QKeySequence(Qt::Key_F2), "\u270e", itemColour, {"document-edit", "document-properties"}},
        {&cmdDelNode, "cmdDelNode", "Delete Item", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Delete), "\u2212", itemColour, {"list-remove"}},
        {&cmdAttach, "cmdAttach", "Attach file to task", nullptr, QKeySequence(Qt::CTRL | Qt::Key_T), "A+", attachColour, {"mail-attachment-symbolic", "mail-attachment", "document-open"}},
        {&cmdDetach, "cmdDetach", "Remove attachment", nullptr, QKeySequence(Qt::CTRL | Qt::Key_U), "A\u2212", attachColour, {"edit-delete-remove", "edit-clear-symbolic", "edit-clear"}},
        {&cmdNotes, "cmdNotes", "Edit task notes", nullptr, QKeySequence(Qt::CTRL | Qt::Key_O), "\u00b6", attachColour, {"view-pim-notes", "accessories-text-editor"}},
        {&cmdTypes, "cmdTypes", "Edit task types", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Y), "T", editColour, {"tag", "view-list-details"}},
        {&cmdPeople, "cmdPeople", "Edit members", nullptr, QKeySequence(Qt::CTRL | Qt::Key_M), "M", editColour, {"system-users-symbolic", "system-users", "user-group-properties"}},
        {&cmdSettings, "cmdSettings", "Settings", nullptr, QKeySequence(Qt::CTRL | Qt::Key_F1), "\u2699", editColour, {"configure", "preferences-system"}},
        {&cmdAssigments, "cmdAssigments", "Assigments", nullptr, QKeySequence(Qt::CTRL | Qt::Key_S), "\u2261", reviewColour, {"view-pim-tasks", "view-calendar-tasks"}},
        {&cmdApprove, "cmdApprove", "Approve", nullptr, QKeySequence(Qt::CTRL | Qt::Key_V), "\u2713", reviewColour, {"dialog-ok-apply", "emblem-ok"}},
        {&cmdReports, "cmdReports", "Reports", nullptr, QKeySequence(Qt::CTRL | Qt::Key_P), "R", reviewColour, {"office-chart-bar", "document-print-preview"}},
    };
    for (const Def &d : defs) {
        const QString caption = QString::fromUtf8(d.caption);
        *d.member = actsMain->add(QString::fromLatin1(d.name), caption, d.hint ? QString::fromUtf8(d.hint) : caption,
                                  d.shortcut, ToolIcons::named(d.icons, QString::fromUtf8(d.glyph), d.colour));
    }

    // Only these five handlers are set here; cmdNotes, cmdAttach and cmdDetach get theirs in the
    // constructor, cmdAssigments and cmdApprove in setReviewWindows.
    actsMain->setHandler(cmdConnect, [this] { cmdConnectExecute(); });
    actsMain->setHandler(cmdSettings, [this] { cmdSettingsExecute(); });
    actsMain->setHandler(cmdReports, [this] { TfrmReports::execute(dm, this); });
    actsMain->setHandler(cmdPeople, [this] { cmdPeopleExecute(); });
    actsMain->setHandler(cmdTypes, [this] { cmdTypesExecute(); });

    // After a lost connection only Connect can help; these would just fail.
    auto browse = [this] { return m_browseCommands && !connectionLost(); };
    auto review = [this] { return m_managerCommands && !connectionLost(); };
    actsMain->setRule(cmdFilter, browse);
    actsMain->setRule(cmdRefresh, browse);
    actsMain->setRule(cmdAssigments, browse);
    actsMain->setRule(cmdApprove, review);
    actsMain->setRule(cmdReports, review);

    // The three project commands share one rule, so they enable and disable together.
    for (QAction *a : {cmdCreateProject, cmdRenameProject, cmdDeleteProject})
        actsMain->setRule(a, [this] { return UpdateProjectActions(); });
    // Insert needs only a focused tree that is not editing; Edit and Delete also need a selection
    // with selectedLevel above 0.
    actsMain->setRule(cmdInsNode, [this] { return UpdateNodeActions(false); });
    actsMain->setRule(cmdEditNode, [this] { return UpdateNodeActions(true); });
    actsMain->setRule(cmdDelNode, [this] { return UpdateNodeActions(true); });
    actsMain->setRule(cmdAttach, [this] { return cmdAttachUpdate(); });
    actsMain->setRule(cmdNotes, [this] { return cmdAttachUpdate(); });
    actsMain->setRule(cmdDetach, [this] { return cmdDetachUpdate(); });
    actsMain->setRule(cmdTypes, [this] { return EditFormsActionsUpdate(); });
    actsMain->setRule(cmdPeople, [this] { return EditFormsActionsUpdate(); });

    // Within a pass, manager() asks the data module once and reuses the answer; resetting here
    // makes each pass ask afresh.
    connect(actsMain, &ActionList::aboutToUpdate, this, [this] {
        m_inPass = true;
        m_managerThisPass.reset();
    });
    connect(actsMain, &ActionList::updated, this, [this] { m_inPass = false; });

    // The other commands get their handlers with the windows that carry
    // them out; until then they stay disabled.
}

bool TfrmMain::connected() const
{
    // False with no data module yet, so rules can be asked before setDataModule.
    return dm && dm->IsConnected();
}

bool TfrmMain::connectionLost() const
{
    return dm && dm->connection()->isLost();
}

// In one pass the first rule to call manager() stores IsManager's answer in m_managerThisPass and
// every later rule reads it, so the data module is asked once per pass, not once per rule; outside
// a pass, as in the Approve handler, it is asked each time.
bool TfrmMain::manager()
{
    // Checked first so no question goes to a closed connection; this answer is not cached.
    if (!connected())
        return false;
    if (!m_inPass)
        return dm->IsManager();
    if (!m_managerThisPass)
        m_managerThisPass = dm->IsManager();
    return *m_managerThisPass;
}

bool TfrmMain::UpdateProjectActions()
{
    // Tree editing is tested first, so an edit in progress disables the project commands without
    // any database question.
    return !Tree->isEditing() && connected() && manager();
}

bool TfrmMain::UpdateNodeActions(bool needsNode)
{
    // focusWidget() is this window's focus child, so the node commands work only while the tree
    // has focus; with the cursor in the timesheet grid, Ctrl+Insert stays off.
    return connected() && manager() && focusWidget() == Tree && !Tree->isEditing()
           && (!needsNode || Tree->selectedLevel() > 0);
}

bool TfrmMain::cmdAttachUpdate()
{
    // No connected() test is needed because manager() returns false when not connected; the level
    // test comes first, so other selections never reach the database.
    return Tree->selectedLevel() == 3 && manager();
}

bool TfrmMain::cmdDetachUpdate()
{
    // attachmentSelected is an optional callback; unset, it counts as no attachment selected.
    return connected() && manager() && attachmentSelected && attachmentSelected();
}

bool TfrmMain::EditFormsActionsUpdate()
{
    // An unset timesheetEditing counts as no timesheet edit in progress.
    return connected() && !Tree->isEditing() && !(timesheetEditing && timesheetEditing()) && manager();
}

void TfrmMain::UpdateActions()
{
    // Asks every rule now instead of waiting for the next idle moment, so a state change shows at
    // once.
    actsMain->update();
}

void TfrmMain::EnableManagerCommands(bool on)
{
    m_managerCommands = on;
    UpdateActions();
}
