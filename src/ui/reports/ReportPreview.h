#pragma once

#include "reports/TimesheetExport.h"
#include "reports/engine/ReportDocument.h"

#include <QPrintPreviewDialog>

#include <memory>
#include <optional>

class QAction;

// Printing and saving the pages of a laid-out report. Each shows progress and
// can be cancelled; failures are shown to the user under `title`.
namespace ReportOutput {
// The system's print dialog, then the printer. True when printed.
bool print(QWidget *parent, const ReportDocument &document, const QString &title);
// Asks for a file name and writes a PDF. True when written.
bool savePdf(QWidget *parent, const ReportDocument &document, const QString &title);
// Asks for a file name and writes an .xlsx workbook or a .csv file.
bool saveSpreadsheet(QWidget *parent, const TimesheetExport &sheet);
} // namespace ReportOutput

// The print preview with zoom and page navigation, printing, "Save as PDF"
// and, for the timesheets, "Save as spreadsheet". It paints the pages laid out
// once; showing, zooming and printing them again changes nothing in them.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<const ReportDocument> document, const QString &title,
                  std::optional<TimesheetExport> sheet, QWidget *parent = nullptr);

    const ReportDocument &document() const { return *m_document; }
    // Lays the preview's pages out again and answers their number.
    int refreshPages();

    QAction *cmdSavePdf;
    QAction *cmdSaveSheet = nullptr;
    QAction *cmdPrint = nullptr; // the toolbar's own, printing through ReportOutput::print

protected:
    // Centred over a smaller main window, the tall preview would put its title
    // bar above the screen, out of reach of the mouse.
    void showEvent(QShowEvent *event) override;

private:
    void paint(QPrinter *printer);

    std::shared_ptr<const ReportDocument> m_document;
    QString m_title;
    std::optional<TimesheetExport> m_sheet;
};
