#pragma once

#include <QObject>

class DataSource;
class Dataset;
class DbGrid;
class DbNavigator;
class QWidget;
class TdmMain;

// The timesheet of the selected node: the grid `grdTimesheet` and the
// navigator `navTimesheet` on `dsTimesheet`. A task's entries can be booked,
// corrected and removed; a group's or a part's are read-only.
class TimesheetPane : public QObject
{
    Q_OBJECT
public:
    // The grid goes into gridParent, the navigator into navParent.
    TimesheetPane(QWidget *gridParent, QWidget *navParent);

    void setDataModule(TdmMain *dataModule) { dm = dataModule; }

    // Posts a pending row; false when it was refused (it stays for correction).
    bool PostTimesheet();
    // Drops a pending row unsaved.
    void CancelTimesheet();
    // One of the data module's timesheets; taskId 0 for a group's or a part's.
    void bindTimesheet(Dataset *timesheet, int taskId);
    void FitNotesColumn();
    bool timesheetEditing() const;
    int taskId() const { return m_taskId; }

    void dsTimesheetUpdateData();
    void grdTimesheetColEnter();

    DataSource *dsTimesheet;
    DbGrid *grdTimesheet;
    DbNavigator *navTimesheet;

private:
    bool personStillThere();

    TdmMain *dm = nullptr;
    int m_taskId = 0;
};
