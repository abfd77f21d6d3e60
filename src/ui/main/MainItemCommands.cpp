// Creating, renaming and deleting projects, and inserting, renaming and
// deleting the tree's groups, parts and tasks.
#include "ui/main/MainForm.h"

#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "ui/main/ProjectTree.h"
#include "ui/main/RenameForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

// --- Projects ------------------------------------------------------------------------

void TfrmMain::cmdCreateProjectExecute()
{
    // The dialog is built once and shown again on each pass; Cancel ends the loop with nothing
    // added.
    TfrmRename dialog(this);
    dialog.setWindowTitle(QStringLiteral("Create new project"));
    // A refused name brings the dialog back with the text kept.
    while (Dialogs::instance().exec(dialog) == QDialog::Accepted) {
        const QString name = dialog.edName->text();
        const int id = dm->CreateProject(name);
        if (id == 0)
            continue;
        // The list shows the name through ProjectTree::nodeText, while kStoredNameRole keeps the
        // raw name that later renames are checked against. Making the entry current and calling
        // cmbProjectsChange loads its tree as if the user had picked it.
        cmbProjects->addItem(ProjectTree::nodeText(name), id);
        cmbProjects->setItemData(cmbProjects->count() - 1, name, kStoredNameRole);
        cmbProjects->setCurrentIndex(cmbProjects->count() - 1);
        cmbProjectsChange();
        return;
    }
}

void TfrmMain::cmdRenameProjectExecute()
{
    const int index = cmbProjects->currentIndex();
    // A negative index means no project is chosen, so there is nothing to rename.
    if (index < 0)
        return;
    const int id = cmbProjects->itemData(index).toInt();
    const QVariant stored = cmbProjects->itemData(index, kStoredNameRole);
    // `read` is the name the rename is checked against. It is the stored role when set; otherwise
    // it is the shown text.
    QString read = stored.isValid() ? stored.toString() : cmbProjects->itemText(index);
    TfrmRename dialog(this);
    dialog.setWindowTitle(QStringLiteral("Rename a project"));
    dialog.laName->setText(cmbProjects->itemText(index));
    dialog.edName->setText(cmbProjects->itemText(index));
    while (Dialogs::instance().exec(dialog) == QDialog::Accepted) {
        const QString name = dialog.edName->text();
        QString storedNow;
        // On success the typed name becomes both text and stored name. A failure that leaves
        // storedNow null changes nothing, so the dialog comes back with the typed name.
        if (dm->RenameProject(id, name, read, &storedNow)) {
            cmbProjects->setItemText(index, name);
            cmbProjects->setItemData(index, name, kStoredNameRole);
            return;
        }
        if (!storedNow.isNull()) {
            // Renamed by another console meanwhile: the list and the label
            // show the stored name, and OK again replaces it knowingly.
            read = storedNow;
            cmbProjects->setItemText(index, ProjectTree::nodeText(storedNow));
            cmbProjects->setItemData(index, storedNow, kStoredNameRole);
            dialog.laName->setText(ProjectTree::nodeText(storedNow));
        }
    }
}

void TfrmMain::cmdDeleteProjectExecute()
{
    const int index = cmbProjects->currentIndex();
    // A row still being typed counts as the project's timesheet.
    if (index < 0 || !SavePendingRow())
        return;
    const int id = cmbProjects->itemData(index).toInt();
    const QString name = cmbProjects->itemText(index);
    Messages &messages = Messages::instance();
    // Checked before any question, so a project with timesheet rows is refused without asking.
    if (!dm->CanDeleteProject(id)) {
        messages.warning(windowTitle(),
                         QStringLiteral("The project \"%1\" has timesheet information and cannot be deleted!").arg(name));
        return;
    }
    if (!messages.question(windowTitle(), QStringLiteral("Delete the project \"%1\" with all its details?").arg(name)))
        return;
    if (!dm->DeleteProject(id))
        return;
    cmbProjects->removeItem(index);
    // Removing the current entry would make the next one current.
    cmbProjects->setCurrentIndex(-1);
    Tree->clear();
    clearPanes();
    // No project chosen: nothing may be inserted into the tree.
    Tree->setEnabled(false);
    cmbProjectsChange();
}

// --- Items ---------------------------------------------------------------------------------

void TfrmMain::cmdInsNodeExecute(QAction *trigger)
{
    if (CurrentProjectID == 0)
        return; // a group needs a project
    QTreeWidgetItem *selected = Tree->selectedNode();
    QTreeWidgetItem *parent = nullptr; // the new node's parent; none for a group
    // The new node's kind comes from the selection and the trigger. With nothing selected, or a
    // group that has children selected with cmdInsNode, it is a top-level group. A childless group
    // gives a Part under it. A part with cmdNewPart gives a sibling part. Any task gives a sibling
    // task.
    int kind = ProjectTree::Group;
    if (selected) {
        switch (ProjectTree::kindOf(selected)) {
        case ProjectTree::Group:
            if (trigger == cmdNewPart || (trigger == cmdInsNode && selected->childCount() == 0)) {
                kind = ProjectTree::Part;
                parent = selected;
            }
            break;
        case ProjectTree::Part:
            if (trigger == cmdNewTask || (trigger == cmdInsNode && selected->childCount() == 0)) {
                kind = ProjectTree::Task;
                parent = selected;
            } else {
                kind = ProjectTree::Part;
                parent = selected->parent();
            }
            break;
        default:
            kind = ProjectTree::Task;
            parent = selected->parent();
            break;
        }
    }
    // `kind` indexes this table, so Group, Part and Task must be 0, 1 and 2 in that order.
    static const char *const defaults[] = {"New Group", "New Part", "New Task"};
    QString text = QString::fromLatin1(defaults[kind]);
    QTreeWidgetItem *node = Tree->addNode(parent, text, 0);
    // Stored at once; a refused creation leaves the node with identifier 0,
    // tried again at its next edit.
    TreeEdited(node, text);
    node->setText(0, text);
    Tree->setFocus();
    Tree->showAndSelect(node);
    // The editor opens so the real name can be typed; confirming it reaches TreeEdited again, now
    // as a rename.
    Tree->editItem(node);
}

void TfrmMain::cmdEditNodeExecute()
{
    if (QTreeWidgetItem *node = Tree->selectedNode())
        Tree->editItem(node);
}

void TfrmMain::cmdDelNodeExecute()
{
    QTreeWidgetItem *node = Tree->selectedNode();
    if (!node)
        return;
    const int id = ProjectTree::idOf(node);
    // A node never stored exists only on screen and goes without a question.
    if (id == 0) {
        delete node;
        return;
    }
    struct Kind
    {
        bool (TdmMain::*canDelete)(int);
        bool (TdmMain::*remove)(int);
        const char *refusal;
        const char *question;
    };
    static const Kind kinds[] = {
        {&TdmMain::CanDeleteGroup, &TdmMain::DeleteGroup, "Selected group has timesheet information and cannot be deleted!",
         "Delete the group \"%1\" with all its details?"},
        {&TdmMain::CanDeletePart, &TdmMain::DeletePart, "Selected part has timesheet information and cannot be deleted!",
         "Delete the part \"%1\" with all its details?"},
        {&TdmMain::CanDeleteTask, &TdmMain::DeleteTask, "Selected task has timesheet information and cannot be deleted!",
         "Delete the task \"%1\" with its attachmants?"},
    };
    // Indexed by kind in the same Group, Part, Task order as the defaults above.
    const Kind &k = kinds[ProjectTree::kindOf(node)];
    Messages &messages = Messages::instance();
    if (!(dm->*k.canDelete)(id)) {
        messages.warning(windowTitle(), QString::fromLatin1(k.refusal));
        return;
    }
    if (!messages.question(windowTitle(), QString::fromLatin1(k.question).arg(node->text(0))))
        return;
    // The node stays when the data module's delete fails.
    if ((dm->*k.remove)(id))
        delete node;
}

void TfrmMain::mnuTreePopup()
{
    const bool isManager = manager();
    const int level = Tree->selectedLevel(); // 1 group, 2 part, 3 task
    // Every item starts disabled, so a non-manager gets a menu with nothing enabled.
    for (QAction *a : mnuTree->actions())
        a->setEnabled(false);
    if (!isManager)
        return;
    if (level == 0) {
        cmdNewGroup->setEnabled(true);
        return;
    }
    // For example, with a task selected (level 3), Delete, Rename and New Task are enabled, while
    // New Group and New Part stay off.
    cmdDelete->setEnabled(true);
    cmdRename->setEnabled(true);
    cmdNewGroup->setEnabled(level == 1);
    cmdNewPart->setEnabled(level == 1 || level == 2);
    cmdNewTask->setEnabled(level == 2 || level == 3);
}
