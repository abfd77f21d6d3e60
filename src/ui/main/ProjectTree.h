#pragma once

#include "data/MainDM.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>

class QStyleOptionViewItem;

// The project tree: groups at the top, their parts below, the parts' tasks
// below those. Every node carries its row's identifier, 0 while it is not
// stored; a task node also carries what its colouring needs, so drawing never
// asks the database.
class ProjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    enum Kind { Group = 0, Part = 1, Task = 2 };
    enum Image { GroupClosed = 0, GroupOpen = 1, PartClosed = 2, PartOpen = 3, TaskImage = 4 };

    explicit ProjectTree(QWidget *parent = nullptr);

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // 1 for a group, 2 for a part, 3 for a task; 0 when nothing is selected.
    int selectedLevel() const;
    // The selected node, or none.
    QTreeWidgetItem *selectedNode() const;

    // --- Nodes -----------------------------------------------------------------
    static int kindOf(const QTreeWidgetItem *node);
    static int idOf(const QTreeWidgetItem *node);
    static void setId(QTreeWidgetItem *node, int id);
    // The name as stored when this console last read or wrote it, trailing
    // blanks and all: a rename is written only while the row still has it.
    static QString storedName(const QTreeWidgetItem *node);
    static void setStoredName(QTreeWidgetItem *node, const QString &name);
    static TaskFacts factsOf(const QTreeWidgetItem *node);
    static void setFacts(QTreeWidgetItem *node, const TaskFacts &facts);
    // A name as the tree shows it: without the trailing blanks a fixed text has.
    static QString nodeText(const QString &name);

    // A new node last among its siblings: at the top level when parent is none.
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &name, int id);
    // Fills the tree with a whole project; rows whose parent is missing are left out.
    void fill(const ProjectTreeRows &rows);
    // Every node from top to bottom, a node before its children.
    QList<QTreeWidgetItem *> nodesInOrder() const;
    // The first node of that kind and identifier, or none.
    QTreeWidgetItem *findNode(int kind, int id) const;
    // Expands its ancestors, scrolls to it and selects it.
    void showAndSelect(QTreeWidgetItem *node);

    // --- Drawing ---------------------------------------------------------------
    // The image of a node; the same whether it is selected or not.
    int TreeGetImageIndex(const QTreeWidgetItem *node) const;
    const QList<QIcon> &imgsTree() const { return m_images; }
    // Strike-out, bold red or blue for a task by its state while colouring is on.
    void TreeCustomDrawItem(const QTreeWidgetItem *node, QStyleOptionViewItem &option) const;
    // Whether tasks are coloured; asked at every drawing.
    std::function<bool()> coloring;

    // Stores an in-place edit: gets the node and the edited text, which it may
    // replace (by the old text when storing was refused). Not run on Escape.
    std::function<void(QTreeWidgetItem *, QString &)> edited;
    // Whether the user may edit node texts at all, asked whenever an edit
    // would start (by a key, a click or a command); none: anybody may.
    std::function<bool()> mayEdit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    QList<QIcon> m_images;
};
