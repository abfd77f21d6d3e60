/*
 * Builds the timesheet grid and its navigator on one data source, and ties them to the data
 * module's datasets through bindTimesheet. Binding with a task id makes the grid editable and
 * enables the navigator. From then on, every row being edited has that id written into HOR_TASKID
 * on updateData. Binding with 0 leaves both read-only. personStillThere runs as a committer of the
 * data source. PostTimesheet turns refusals and database errors into at most one message. The
 * person column is writable only for a connected manager, and this is rechecked on every column
 * entry and every binding.
 */
#include "ui/main/TimesheetPane.h"

#include "data/MainDM.h"
#include "platform/Help.h"
#include "platform/Messages.h"
#include "ui/main/HelpContext.h"
#include "ui/widgets/DataSource.h"
#include "ui/widgets/DatasetModel.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QHeaderView>

namespace {
// Position of "Person" among the four names given to setColumns below, counted from 0.
const int kPersonColumn = 2;
}

TimesheetPane::TimesheetPane(QWidget *gridParent, QWidget *navParent) : QObject(gridParent)
{
    dsTimesheet = new DataSource(this);
    dsTimesheet->setObjectName(QStringLiteral("dsTimesheet"));

    grdTimesheet = new DbGrid(gridParent);
    grdTimesheet->setObjectName(QStringLiteral("grdTimesheet"));
    grdTimesheet->datasetModel()->setColumns(
        {QStringLiteral("HOR_DATE"), QStringLiteral("HOR_TIME"), QStringLiteral("Person"), QStringLiteral("HOR_NOTE")});
    grdTimesheet->setDataSource(dsTimesheet);
    grdTimesheet->setConfirmDelete(true);
    // Stays read-only until bindTimesheet gets a non-zero task id; the navigator is disabled
    // likewise.
    grdTimesheet->setReadOnly(true);
    setHelpContext(grdTimesheet, Help::TimesheetGrid);

    navTimesheet = new DbNavigator(navParent);
    navTimesheet->setObjectName(QStringLiteral("navTimesheet"));
    navTimesheet->setVisibleButtons(DbNavigator::Insert | DbNavigator::Delete | DbNavigator::Post | DbNavigator::Cancel);
    navTimesheet->setFlat(true);
    navTimesheet->setConfirmDelete(true);
    navTimesheet->setGrid(grdTimesheet);
    navTimesheet->setDataSource(dsTimesheet);
    navTimesheet->setEnabled(false);

    connect(dsTimesheet, &DataSource::updateData, this, &TimesheetPane::dsTimesheetUpdateData);
    // When personStillThere returns false, it has already shown its own warning.
    dsTimesheet->addCommitter(this, [this] { return personStillThere(); });
    connect(grdTimesheet, &DbGrid::columnEntered, this, &TimesheetPane::grdTimesheetColEnter);
}

bool TimesheetPane::PostTimesheet()
{
    // No pending row counts as posted, so callers may post without checking first.
    if (!dsTimesheet->isEditing())
        return true;
    QString failure;
    try {
        // The open cell editor is committed first, so its text is in the row before post.
        grdTimesheet->commitEditor();
        dsTimesheet->post();
        return true;
    } catch (const Abort &refusal) {
        // A rule that said why is not followed by a second message.
        if (!refusal.wasTold)
            failure = QStringLiteral("Operation aborted.");
    } catch (const DbError &e) {
        failure = e.text();
    }
    // An Abort that was already told leaves failure empty: no second message, but the result is
    // still false and focus goes back to the grid.
    if (!failure.isEmpty())
        Messages::instance().error(AppInfo::title(), failure);
    grdTimesheet->setFocus();
    return false;
}

void TimesheetPane::CancelTimesheet()
{
    if (dsTimesheet->isEditing())
        grdTimesheet->cancelRow();
}

void TimesheetPane::bindTimesheet(Dataset *timesheet, int taskId)
{
    // Stored before the dataset is bound; dsTimesheetUpdateData reads it for every later edited
    // row.
    m_taskId = taskId;
    dsTimesheet->setDataset(timesheet);
    // taskId 0, a group's or a part's timesheet, gives a read-only grid and a disabled navigator.
    grdTimesheet->setReadOnly(taskId == 0);
    navTimesheet->setEnabled(taskId != 0);
    grdTimesheetColEnter();
}

void TimesheetPane::dsTimesheetUpdateData()
{
    Dataset *ds = dsTimesheet->dataset();
    // Acts only while a row is being edited under a real task; otherwise HOR_TASKID is left as the
    // dataset has it.
    if (m_taskId == 0 || !ds || !ds->isEditing())
        return;
    if (Field *task = ds->findField(QStringLiteral("HOR_TASKID")))
        task->setValue(m_taskId);
}

bool TimesheetPane::personStillThere()
{
    Dataset *ds = dsTimesheet->dataset();
    const Field *person = ds ? ds->findField(QStringLiteral("HOR_PERSONID")) : nullptr;
    // No data module, no HOR_PERSONID field or no chosen person passes; only a chosen member who
    // is gone refuses.
    if (!dm || !person || person->isNull())
        return true;
    // The names are a snapshot: another console may have deleted the member meanwhile.
    const QVariant n = dm->command().selectValue(QStringLiteral("select count(*) from PERSONS where PRN_ID = :ID"),
                                                 {person->value()});
    if (n.toInt() > 0)
        return true;
    // The people list is reread so that it no longer offers the deleted member.
    DataSource::attempt([&] { dm->People->requery(); });
    Messages::instance().warning(AppInfo::title(),
                                 QStringLiteral("The member of this entry was deleted by another user meanwhile. "
                                                "Choose another one or cancel the entry."));
    return false;
}

void TimesheetPane::grdTimesheetColEnter()
{
    // Only a manager books hours for somebody else.
    grdTimesheet->datasetModel()->setColumnReadOnly(kPersonColumn, !(dm && dm->IsConnected() && dm->IsManager()));
}

void TimesheetPane::FitNotesColumn()
{
    // Acts only with the four columns set up in the constructor.
    if (grdTimesheet->model()->columnCount() != 4)
        return;
    // The notes column gets what is left after the first three columns and 40 pixels. For example,
    // a grid 800 wide with columns of 100, 60 and 150 gives 450. A result of 1 or less leaves the
    // width as it is.
    const int free = grdTimesheet->width() - grdTimesheet->columnWidth(0) - grdTimesheet->columnWidth(1)
                     - grdTimesheet->columnWidth(2) - 40;
    if (free > 1)
        grdTimesheet->setColumnWidth(3, free);
}

bool TimesheetPane::timesheetEditing() const
{
    return dsTimesheet->isEditing();
}
