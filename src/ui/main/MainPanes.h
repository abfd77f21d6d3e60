#pragma once

#include <QWidget>

class ProjectTree;
class QComboBox;
class QFrame;
class QLabel;
class QTableView;
class QToolBar;

// `pnlLeft`: the project list above the project tree.
class LeftPane : public QWidget
{
    Q_OBJECT
public:
    explicit LeftPane(QWidget *parent);

    QLabel *laProject;
    QComboBox *cmbProjects;
    ProjectTree *Tree;
};

// `pnlRight`: the timesheet grid, the strip `pnlMid` with the timesheet's
// navigator and the notes toolbar, and the task details frame at the bottom.
class RightPane : public QWidget
{
    Q_OBJECT
public:
    explicit RightPane(QWidget *parent);

    QTableView *grdTimesheet;
    QWidget *pnlMid;
    QWidget *navTimesheet;
    QToolBar *toolNotes;
    QFrame *TaskControl;
};
