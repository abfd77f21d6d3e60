#include "ui/main/ProjectTree.h"

ProjectTree::ProjectTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

int ProjectTree::selectedLevel() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item || !item->isSelected())
        return 0;
    int level = 1;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}
