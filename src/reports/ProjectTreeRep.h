#pragma once

#include "reports/engine/BandReport.h"

#include <memory>

class Connection;
class Dataset;

// One project as an outline of groups, parts and tasks, each line with when
// work was issued, started and last done, estimated and actual hours, and the
// open tasks (for a task: the day it was approved).
class TrepProjectTree : public BandReport
{
public:
    explicit TrepProjectTree(Connection *connection);
    ~TrepProjectTree() override;

    // True when the project has at least one group. Throws DbError.
    bool PrepareData(int projectId, bool includeCompleted);

    bool FIncludeCompleted = false;

    std::unique_ptr<Dataset> dsetProject, dsetGroups, dsetParts, dsetTasks;
    ReportBand ColumnHeaderBand1;
    ReportBand QRSubDetail1; // group line
    ReportBand QRSubDetail2; // part line
    ReportBand QRSubDetail3; // task line

    // Leaves approved tasks out unless they were asked for.
    bool QRSubDetail3BeforePrint();

protected:
    void walk(BandLayout &out, const Progress &progress) override;

private:
    void makeBands();
};
