#pragma once

#include <QTreeWidget>

// The project tree. Its nodes come with the project's groups, parts and tasks;
// the main window's rules need to know when a node is being renamed in place.
class ProjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ProjectTree(QWidget *parent = nullptr);

    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // 1 for a group, 2 for a part, 3 for a task; 0 when nothing is selected.
    int selectedLevel() const;
};
