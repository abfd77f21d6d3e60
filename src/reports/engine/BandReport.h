#pragma once

#include "reports/engine/Band.h"
#include "reports/engine/BandLayout.h"
#include "reports/engine/ReportDocument.h"

#include <functional>
#include <memory>
#include <vector>

class Dataset;

// One level of a master-detail walk: for each row of `data`, the header, the
// detail line, the levels below (each re-run for this row first) and the footer.
struct DataLevel
{
    Dataset *data = nullptr;
    std::function<void()> link; // re-runs `data` for its master's current row
    ReportBand *header = nullptr;
    ReportBand *detail = nullptr;
    ReportBand *footer = nullptr;
    std::vector<DataLevel> children;
};

// A report: its page setup, the bands every page shares, and the walk over its
// data that prints the rest. Laying it out gives the pages once; they can then
// be previewed, printed and saved as often as wanted.
class BandReport
{
public:
    // Fraction of the walk done (0 to 1); false cancels.
    using Progress = std::function<bool(double done)>;

    virtual ~BandReport() = default;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const PageSetup &pageSetup() const { return m_setup; }

    // Runs the print events; nullptr when cancelled. Throws what the data
    // layer throws.
    std::unique_ptr<ReportDocument> layout(const Progress &progress = {});

protected:
    virtual void walk(BandLayout &out, const Progress &progress) = 0;

    // Walks the rows of a level; the top level reports its progress.
    static void walkLevel(BandLayout &out, DataLevel &level, const Progress &progress = {});

    // The page header on every page: title and page number, then the date and
    // the time of printing, 8 pt, a rule below. And the title centred in bold.
    void makePageHeader(double height = 9.0);
    void makeTitleBand(double height);

    PageSetup m_setup;
    QString m_title;
    ReportBand PageHeaderBand1;
    ReportBand TitleBand1;
    ReportBand *m_columnHeader = nullptr;
};
