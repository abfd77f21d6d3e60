/*
 * Lays out the main window's two side panes. LeftPane puts a label-and-list strip above the
 * ProjectTree. RightPane stacks three parts: the timesheet grid, a strip holding the grid's
 * navigator and the notes toolbar, and the task frame. Each NodePanes call is passed on to the
 * TimesheetPane or the TfraTaskControl that owns the data. The notes toolbar works on the task
 * frame's notes editor and follows the frame's page changes. Resizing the pane refits the grid's
 * Notes column.
 */
#include "ui/main/MainPanes.h"

#include "ui/main/DesignScale.h"

#include "platform/Help.h"
#include "ui/main/HelpContext.h"
#include "ui/main/NotesToolBar.h"
#include "ui/main/ProjectTree.h"
#include "ui/main/TimesheetPane.h"
#include "ui/task/TaskFrame.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DbNavigator.h"
#include "ui/widgets/DbRichEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Turns a size given in design pixels into real pixels for this widget, through DesignScale.
int px(const QWidget *w, int designPixels)
{
    return DesignScale::px(w, designPixels);
}
} // namespace

LeftPane::LeftPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlLeft"));
    setMinimumWidth(px(this, 137));

    laProject = new QLabel(QStringLiteral("&Project:"), this);
    laProject->setObjectName(QStringLiteral("laProject"));
    cmbProjects = new QComboBox(this);
    cmbProjects->setObjectName(QStringLiteral("cmbProjects"));
    cmbProjects->setEditable(false);
    cmbProjects->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbProjects->setMinimumContentsLength(8);
    // As the buddy, the combo box takes focus from the label's mnemonic, Alt+P.
    laProject->setBuddy(cmbProjects);

    Tree = new ProjectTree(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    setHelpContext(Tree, Help::Tree);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(2, 2, 2, 2);
    strip->addWidget(laProject);
    strip->addWidget(cmbProjects, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(strip);
    layout->addWidget(Tree, 1);
}

RightPane::RightPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlRight"));

    // First, so the grid comes first in the focus chain; the strip takes the navigator.
    timesheet = new TimesheetPane(this, this);
    pnlMid = new QWidget(this);
    pnlMid->setObjectName(QStringLiteral("pnlMid"));
    // The strip is the taller of 26 design pixels and the font's line height plus 10, so a large
    // font still fits the navigator.
    pnlMid->setFixedHeight(qMax(px(this, 26), fontMetrics().height() + 10));
    // The grid and navigator belong to the TimesheetPane; this pane only places them, and the
    // layouts below reparent them.
    grdTimesheet = timesheet->grdTimesheet;
    navTimesheet = timesheet->navTimesheet;
    toolNotes = new NotesToolBar(pnlMid);
    toolNotes->setObjectName(QStringLiteral("toolNotes"));
    // Hidden at first; TaskControlPageControlChange shows it when the notes page becomes active.
    toolNotes->hide();
    auto *mid = new QHBoxLayout(pnlMid);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->addWidget(navTimesheet);
    mid->addWidget(toolNotes);
    mid->addStretch();

    TaskControl = new TfraTaskControl(this);
    TaskControl->setFrameShape(QFrame::StyledPanel);
    TaskControl->setFixedHeight(px(this, 152));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grdTimesheet, 1);
    layout->addWidget(pnlMid);
    layout->addWidget(TaskControl);

    // The notes toolbar acts on the notes editor and is there while its page is.
    toolNotes->setEditor(TaskControl->Editor);
    // The toolbar calls this to put the notes editor into editing before it applies a change.
    toolNotes->setEditStarter([this] { return TaskControl->startNotesEdit(); });
    connect(TaskControl, &TfraTaskControl::pageChanged, this, &RightPane::TaskControlPageControlChange);
}

void RightPane::TaskControlPageControlChange()
{
    toolNotes->TaskControlPageControlChange(notesPageActive());
}

void RightPane::setDataModule(TdmMain *dm)
{
    timesheet->setDataModule(dm);
    TaskControl->setDataModule(dm);
}

bool RightPane::PostTimesheet()
{
    // Before anything is bound anew: the task record is re-read then, which
    // must not meet an edit still pending (its refusal would have no one to show it).
    TaskControl->PostPendingEdit();
    // Only the timesheet's outcome is returned; the task edit was posted just before.
    return timesheet->PostTimesheet();
}

void RightPane::CancelTimesheet() { timesheet->CancelTimesheet(); }

void RightPane::bindTimesheet(Dataset *ds, int taskId) { timesheet->bindTimesheet(ds, taskId); }

void RightPane::FitNotesColumn() { timesheet->FitNotesColumn(); }

void RightPane::ShowAttachments(Dataset *attachments) { TaskControl->ShowAttachments(attachments); }

void RightPane::ShowTask(Dataset *task) { TaskControl->ShowTask(task); }

bool RightPane::attachmentSelected() const { return TaskControl->attachmentSelected(); }

bool RightPane::notesPageActive() const { return TaskControl->notesPageActive(); }

bool RightPane::timesheetEditing() const { return timesheet->timesheetEditing(); }

void RightPane::resizeEvent(QResizeEvent *event)
{
    // The base class runs first, so the new width is in place when the Notes column is fitted.
    QWidget::resizeEvent(event);
    FitNotesColumn();
}
