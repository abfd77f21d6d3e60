// The project list and the tree: loading, selection, in-place renaming,
// Refresh, Filter and finding a task for the review windows.
#include "ui/main/MainForm.h"

#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WaitCursor.h"
#include "settings/RegisterUnt.h"
#include "ui/main/ActionList.h"
#include "ui/main/NodePanes.h"
#include "ui/main/ProjectTree.h"
#include "ui/review/FilterForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

void TfrmMain::createTreeCommands()
{
    m_noPanes = std::make_unique<NodePanes>();
    panes = m_noPanes.get();
    timesheetEditing = [this] { return panes->timesheetEditing(); };
    attachmentSelected = [this] { return panes->attachmentSelected(); };
    m_gridTriggers = int(grdTimesheet->editTriggers());

    Tree->coloring = [this] { return ColorTasks; };
    Tree->edited = [this](QTreeWidgetItem *node, QString &text) { TreeEdited(node, text); };
    // Renaming is a manager's: for anyone else the node texts are not editable.
    Tree->mayEdit = [this] { return mayEditTree(); };

    // Moving quickly through the nodes binds only the one the user stops at.
    m_treeChangeTimer = new QTimer(this);
    m_treeChangeTimer->setSingleShot(true);
    m_treeChangeTimer->setInterval(50);
    connect(m_treeChangeTimer, &QTimer::timeout, this, [this] { TreeChange(Tree->selectedNode()); });
    connect(Tree, &QTreeWidget::currentItemChanged, m_treeChangeTimer, qOverload<>(&QTimer::start));
    connect(Tree, &QTreeWidget::itemSelectionChanged, m_treeChangeTimer, qOverload<>(&QTimer::start));
    connect(cmbProjects, qOverload<int>(&QComboBox::activated), this, [this] { cmbProjectsChange(); });

    actsMain->setHandler(cmdRefresh, [this] { cmdRefreshExecute(); });
    actsMain->setHandler(cmdFilter, [this] { cmdFilterExecute(); });
    actsMain->setHandler(cmdCreateProject, [this] { cmdCreateProjectExecute(); });
    actsMain->setHandler(cmdRenameProject, [this] { cmdRenameProjectExecute(); });
    actsMain->setHandler(cmdDeleteProject, [this] { cmdDeleteProjectExecute(); });
    actsMain->setHandler(cmdInsNode, [this] { cmdInsNodeExecute(cmdInsNode); });
    actsMain->setHandler(cmdEditNode, [this] { cmdEditNodeExecute(); });
    actsMain->setHandler(cmdDelNode, [this] { cmdDelNodeExecute(); });

    mnuTree = new QMenu(Tree);
    mnuTree->setObjectName(QStringLiteral("mnuTree"));
    auto item = [this](const char *name, const char *caption) {
        QAction *a = mnuTree->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    cmdDelete = item("cmdDelete", "&Delete");
    cmdRename = item("cmdRename", "&Rename");
    cmdNewGroup = item("cmdNewGroup", "New &Group");
    cmdNewPart = item("cmdNewPart", "New &Part");
    cmdNewTask = item("cmdNewTask", "New &Task");
    cmdDelete->setIcon(cmdDelNode->icon());
    cmdRename->setIcon(cmdEditNode->icon());
    for (QAction *a : {cmdNewGroup, cmdNewPart, cmdNewTask})
        a->setIcon(cmdInsNode->icon());
    // Delete and Rename go through the commands, whose rules are asked again first.
    connect(cmdDelete, &QAction::triggered, cmdDelNode, &QAction::trigger);
    connect(cmdRename, &QAction::triggered, cmdEditNode, &QAction::trigger);
    for (QAction *a : {cmdNewGroup, cmdNewPart, cmdNewTask})
        connect(a, &QAction::triggered, this, [this, a] { cmdInsNodeExecute(a); });
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        mnuTreePopup();
        mnuTree->popup(Tree->viewport()->mapToGlobal(pos));
    });
}

void TfrmMain::setNodePanes(NodePanes *nodePanes)
{
    panes = nodePanes ? nodePanes : m_noPanes.get();
}

// --- Loading -----------------------------------------------------------------------

void TfrmMain::cmbProjectsChange()
{
    // A row typed for a task of the project in view is saved first; refused,
    // the project stays with the row kept for correction.
    if (!SavePendingRow()) {
        cmbProjects->setCurrentIndex(cmbProjects->findData(CurrentProjectID));
        return;
    }
    CurrentProjectID = 0;
    const int index = cmbProjects->currentIndex();
    if (index >= 0) {
        CurrentProjectID = cmbProjects->itemData(index).toInt();
        Tree->setEnabled(false);
        Tree->clear();
        clearPanes();
        LoadTree(CurrentProjectID);
    }
    EnableManagerCommands(manager());
}

void TfrmMain::LoadTree(int projectId)
{
    const WaitCursor busy;
    Tree->setEnabled(false);
    if (dm) {
        if (const std::optional<ProjectTreeRows> rows = dm->LoadProjectTree(projectId))
            Tree->fill(*rows);
    }
    Tree->setCurrentItem(nullptr);
    Tree->clearSelection();
    Tree->setEnabled(true);
}

// --- Selection -----------------------------------------------------------------------

void TfrmMain::TreeChange(QTreeWidgetItem *node)
{
    m_treeChangeTimer->stop();
    const int previousTask = CurrentTaskID;
    CurrentTaskID = 0;
    const int id = ProjectTree::idOf(node);
    if (node && id != 0 && connected()) {
        if (!panes->PostTimesheet()) {
            // The refused row stays for correction in the panes of the old
            // node, and is stamped with that node's task when saved again.
            CurrentTaskID = previousTask;
            reselectShownNode();
            return;
        }
        m_shownKind = ProjectTree::kindOf(node);
        m_shownId = id;
        Dataset *timesheet = nullptr;
        Dataset *attachments = nullptr;
        switch (ProjectTree::kindOf(node)) {
        case ProjectTree::Group:
            timesheet = dm->OpenGroupTimesheet(id);
            attachments = dm->OpenGroupAttachments(id);
            break;
        case ProjectTree::Part:
            timesheet = dm->OpenPartTimesheet(id);
            attachments = dm->OpenPartAttachments(id);
            break;
        default:
            CurrentTaskID = id;
            timesheet = dm->OpenTaskTimesheet(id);
            attachments = dm->OpenTaskAttachments(id);
            break;
        }
        panes->bindTimesheet(timesheet, CurrentTaskID);
        panes->ShowAttachments(attachments);
        panes->FitNotesColumn();
    }
    navTimesheet->setEnabled(CurrentTaskID != 0);
    grdTimesheet->setEditTriggers(CurrentTaskID != 0 ? QAbstractItemView::EditTriggers(m_gridTriggers)
                                                     : QAbstractItemView::NoEditTriggers);
    if (CurrentTaskID != 0) {
        Dataset *task = dm->OpenTask(CurrentTaskID);
        connect(dm->Task, &Dataset::fieldChanged, this, &TfrmMain::taskFieldChanged, Qt::UniqueConnection);
        connect(dm->Task, &Dataset::stateChanged, this, &TfrmMain::taskRecordSettled, Qt::UniqueConnection);
        panes->ShowTask(task);
    } else {
        panes->ShowTask(nullptr);
    }
    if (connected()) {
        try {
            ShowTotals(dm->OpenTaskCount(), dm->HoursToday());
        } catch (const DbError &e) {
            Messages::instance().error(AppInfo::title(), e.text());
        }
    }
    toolNotes->setVisible(panes->notesPageActive());
}

void TfrmMain::reselectShownNode()
{
    QTreeWidgetItem *shown = m_shownId != 0 ? Tree->findNode(m_shownKind, m_shownId) : nullptr;
    if (!shown || shown == Tree->selectedNode())
        return;
    {
        // Quietly: selecting it again is no new selection to handle.
        const QSignalBlocker quiet(Tree);
        Tree->showAndSelect(shown);
    }
    m_treeChangeTimer->stop();
    Tree->viewport()->update();
}

void TfrmMain::clearPanes()
{
    CurrentTaskID = 0;
    m_shownKind = -1;
    m_shownId = 0;
    panes->bindTimesheet(nullptr, 0);
    panes->ShowAttachments(nullptr);
    panes->ShowTask(nullptr);
    navTimesheet->setEnabled(false);
    grdTimesheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    toolNotes->setVisible(panes->notesPageActive());
}

void TfrmMain::taskFieldChanged(Field *field)
{
    if (CurrentTaskID == 0 || !field)
        return;
    if (field->name().compare(QLatin1String("TSK_DESC"), Qt::CaseInsensitive) == 0)
        TaskDescriptionChange(field->asString());
}

void TfrmMain::taskRecordSettled()
{
    // Saved or cancelled: the node takes its colours from the record as stored,
    // so a change made here shows without a query.
    Dataset *task = dm->Task;
    if (!task->isOpen() || task->isEditing() || task->isEmpty())
        return;
    QTreeWidgetItem *node = Tree->findNode(ProjectTree::Task, task->fieldByName(QStringLiteral("TSK_ID"))->asInteger());
    if (!node)
        return;
    // The description as stored too: the node shows it, and a rename in the
    // tree is written only over it.
    const QString desc = task->fieldByName(QStringLiteral("TSK_DESC"))->asString();
    if (ProjectTree::storedName(node) != desc || node->text(0) != ProjectTree::nodeText(desc)) {
        ProjectTree::setStoredName(node, desc);
        node->setText(0, ProjectTree::nodeText(desc));
    }
    TaskFacts f;
    f.approved = !task->fieldByName(QStringLiteral("TSK_COMPLETEDATE"))->isNull();
    f.assigned = task->fieldByName(QStringLiteral("TSK_CURASSIGNID"))->asInteger() > 0;
    const Field *due = task->fieldByName(QStringLiteral("TSK_ESTIMATEDATE"));
    f.due = due->isNull() ? QDateTime() : due->asDateTime();
    ProjectTree::setFacts(node, f);
    Tree->viewport()->update();
}

void TfrmMain::TaskDescriptionChange(const QString &text)
{
    if (QTreeWidgetItem *node = Tree->selectedNode())
        node->setText(0, text);
}

void TfrmMain::RefreshSelection()
{
    // The caller changed tasks, perhaps not the selected one: their colours
    // are read again in one statement, then the panes are bound anew.
    if (connected() && CurrentProjectID != 0) {
        if (const auto facts = dm->TaskFactsOfProject(CurrentProjectID)) {
            for (QTreeWidgetItem *node : Tree->nodesInOrder())
                if (ProjectTree::kindOf(node) == ProjectTree::Task && facts->contains(ProjectTree::idOf(node)))
                    ProjectTree::setFacts(node, facts->value(ProjectTree::idOf(node)));
            Tree->viewport()->update();
        }
    }
    TreeChange(Tree->selectedNode());
}

void TfrmMain::LocateTask(int taskId)
{
    if (!connected() || !SavePendingRow())
        return;
    const bool widened = dm->AddTaskTypeToFilter(taskId);
    const int projectId = dm->ProjectOfTask(taskId);
    if (projectId == 0)
        return; // gone meanwhile: the project in view stays
    if (projectId != CurrentProjectID || widened) {
        if (cmbProjects->findData(projectId) < 0)
            LoadProjects(); // added by another console since the list was read
        const int index = cmbProjects->findData(projectId);
        cmbProjects->setCurrentIndex(index >= 0 ? index : cmbProjects->findData(CurrentProjectID));
        if (index < 0)
            return;
        cmbProjectsChange();
    }
    for (QTreeWidgetItem *node : Tree->nodesInOrder()) {
        if (ProjectTree::kindOf(node) == ProjectTree::Task && ProjectTree::idOf(node) == taskId) {
            Tree->showAndSelect(node);
            raise();
            activateWindow();
            return;
        }
    }
}

// --- Storing an edited node -------------------------------------------------------

void TfrmMain::TreeEdited(QTreeWidgetItem *node, QString &text)
{
    // An edit left as it began writes nothing, not even the name as read over
    // a newer one; a node never stored is created by confirming it.
    if (ProjectTree::idOf(node) != 0 && text == node->text(0))
        return;
    if (!mayEditTree()) {
        text = node->text(0);
        return;
    }
    switch (ProjectTree::kindOf(node)) {
    case ProjectTree::Group:
        GroupEdited(node, text);
        break;
    case ProjectTree::Part:
        PartEdited(node, text);
        break;
    default:
        TaskEdited(node, text);
        break;
    }
}

bool TfrmMain::mayEditTree()
{
    // Without a connection nothing can be stored: the answer given when the
    // project was chosen lets a manager's edit fail with the database's own
    // message, and keeps a member's refused.
    return connected() ? manager() : m_managerCommands;
}

void TfrmMain::renameNode(QTreeWidgetItem *node, QString &text,
                          bool (TdmMain::*rename)(int, const QString &, const QString &, QString *))
{
    QString storedNow;
    if ((dm->*rename)(ProjectTree::idOf(node), text, ProjectTree::storedName(node), &storedNow)) {
        ProjectTree::setStoredName(node, text);
    } else if (!storedNow.isNull()) {
        // Renamed by another console meanwhile (the message names both
        // names): the node shows what is stored, the next rename replaces it.
        ProjectTree::setStoredName(node, storedNow);
        text = ProjectTree::nodeText(storedNow);
    } else {
        text = node->text(0);
    }
}

void TfrmMain::GroupEdited(QTreeWidgetItem *node, QString &text)
{
    if (ProjectTree::idOf(node) != 0) {
        renameNode(node, text, &TdmMain::RenameGroup);
    } else if (const int created = dm->CreateGroup(CurrentProjectID, text)) {
        ProjectTree::setId(node, created);
        ProjectTree::setStoredName(node, text);
    } else {
        text = node->text(0);
    }
}

void TfrmMain::PartEdited(QTreeWidgetItem *node, QString &text)
{
    if (ProjectTree::idOf(node) != 0) {
        renameNode(node, text, &TdmMain::RenamePart);
    } else if (const int created = dm->CreatePart(ProjectTree::idOf(node->parent()), text)) {
        ProjectTree::setId(node, created);
        ProjectTree::setStoredName(node, text);
    } else {
        text = node->text(0);
    }
}

void TfrmMain::TaskEdited(QTreeWidgetItem *node, QString &text)
{
    if (ProjectTree::idOf(node) != 0) {
        renameNode(node, text, &TdmMain::RenameTask);
    } else if (const int created = dm->CreateTask(ProjectTree::idOf(node->parent()), text)) {
        ProjectTree::setId(node, created);
        ProjectTree::setStoredName(node, text);
        if (const auto facts = dm->TaskFactsOf(created))
            ProjectTree::setFacts(node, *facts);
    } else {
        text = node->text(0);
    }
    if (ProjectTree::idOf(node) != 0)
        syncTaskRecord(ProjectTree::idOf(node), text);
}

void TfrmMain::syncTaskRecord(int taskId, const QString &text)
{
    // Only the record open for this very task; the description box shows it.
    if (taskId != CurrentTaskID || !dm->Task->isOpen())
        return;
    Field *desc = dm->Task->findField(QStringLiteral("TSK_DESC"));
    if (!desc || desc->asString() == text)
        return;
    if (dm->Task->isEditing()) {
        // A pending edit would write the old description back over the new one.
        desc->setValue(text);
        return;
    }
    panes->ShowTask(dm->OpenTask(taskId));
}

// --- Refresh and Filter ----------------------------------------------------------------

void TfrmMain::cmdRefreshExecute()
{
    QTreeWidgetItem *selected = Tree->selectedNode();
    const int kind = selected ? ProjectTree::kindOf(selected) : -1;
    const int id = ProjectTree::idOf(selected);
    cmbProjectsChange();
    if (id != 0) {
        if (QTreeWidgetItem *node = Tree->findNode(kind, id))
            Tree->showAndSelect(node);
    }
}

void TfrmMain::cmdFilterExecute()
{
    TfrmFilter filter(dm, this);
    filter.chkComplete->setChecked(ReadShowCompleted());
    if (Dialogs::instance().exec(filter) != QDialog::Accepted)
        return;
    const bool complete = filter.chkComplete->isChecked();
    WriteShowCompleted(complete);
    filter.GetCheckedTypes(&dm->TypeFilter());
    dm->SetDateRange(filter.dpFromDate->date(), filter.dpToDate->date());
    dm->SetIncludeCompleted(complete);
    cmdRefreshExecute();
}
