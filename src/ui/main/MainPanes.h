#pragma once

#include "ui/main/NodePanes.h"

#include <QWidget>

class DbGrid;
class DbNavigator;
class NotesToolBar;
class ProjectTree;
class QComboBox;
class QFrame;
class QLabel;
class QTableView;
class NotesToolBar;
class TdmMain;
class TfraTaskControl;
class TimesheetPane;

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
// What a selected node binds reaches the timesheet pane and the task frame
// through here.
class RightPane : public QWidget, public NodePanes
{
    Q_OBJECT
public:
    explicit RightPane(QWidget *parent);

    void setDataModule(TdmMain *dm);

    bool PostTimesheet() override;
    void CancelTimesheet() override;
    void bindTimesheet(Dataset *timesheet, int taskId) override;
    void FitNotesColumn() override;
    void ShowAttachments(Dataset *attachments) override;
    void ShowTask(Dataset *task) override;
    bool notesPageActive() const override;
    bool timesheetEditing() const override;
    bool attachmentSelected() const override;
    // Shows the notes toolbar exactly while the notes page is the active one.
    void TaskControlPageControlChange();

    TimesheetPane *timesheet;
    DbGrid *grdTimesheet;
    QWidget *pnlMid;
    DbNavigator *navTimesheet;
    NotesToolBar *toolNotes;
    TfraTaskControl *TaskControl;

protected:
    // The window or the tree's splitter changed the pane's width: the Notes column follows.
    void resizeEvent(QResizeEvent *event) override;
};
