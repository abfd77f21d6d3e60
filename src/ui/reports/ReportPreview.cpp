/*
 * Prints a report document, saves it as PDF, or saves a timesheet export as a spreadsheet. Each
 * goes through the program's dialog helpers with a LongWork progress window. It also builds a
 * print preview dialog around a shared, const document. The preview reuses Qt's toolbar: it hides
 * the orientation and page setup actions, reroutes Print to ReportOutput::print, and adds Save as
 * PDF plus, when an export is given, Save as spreadsheet. paint lays the pages out whenever the
 * preview asks, and shows progress only for long documents.
 */
#include "ui/reports/ReportPreview.h"

#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "ui/main/ScreenFit.h"
#include "ui/reports/LongWork.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTimer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

namespace {

QString withSuffix(QString path, const QString &suffix)
{
    // Only a missing suffix is added: "out" becomes "out.pdf", while "out.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

// A file name from the report's title, without characters file systems refuse.
QString suggestedName(const QString &title, const QString &suffix)
{
    QString name = title;
    // A run of refused characters becomes one blank, and simplified squeezes the blanks: "Plan:
    // A/B" gives "Plan A B".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]+")), QStringLiteral(" "));
    name = name.simplified();
    if (name.isEmpty())
        name = QStringLiteral("Report");
    // The suggested file lies in the user's home directory.
    return QDir::home().filePath(name + QLatin1Char('.') + suffix);
}

} // namespace

bool ReportOutput::print(QWidget *parent, const ReportDocument &document, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    // Applied before the dialog as well, so it opens with the document's paper and orientation.
    document.applyPageLayout(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    if (Dialogs::instance().exec(dialog) != QDialog::Accepted)
        return false;
    // The pages were laid out for this paper; a choice made in the dialog would cut them.
    document.applyPageLayout(printer);
    LongWork work(parent, QStringLiteral("Printing..."));
    // The fraction is pages done over pageCount. A false from step, once Cancel was pressed, is
    // how cancelling reaches render.
    const bool done = document.render(printer, [&](int page) { return work.step(double(page) / document.pageCount()); });
    if (!done) {
        // A cancelled or failed render aborts the print run, so a partial job is not finished.
        printer.abort();
        return false;
    }
    if (printer.printerState() == QPrinter::Error) {
        Messages::instance().error(title, QStringLiteral("The report could not be printed."));
        return false;
    }
    return true;
}

bool ReportOutput::savePdf(QWidget *parent, const ReportDocument &document, const QString &title)
{
    QString path = FileDialogs::instance().saveFileName(parent, QStringLiteral("Save as PDF"),
                                                        suggestedName(title, QStringLiteral("pdf")),
                                                        QStringLiteral("PDF documents (*.pdf)"));
    if (path.isEmpty())
        return false;
    path = withSuffix(path, QStringLiteral("pdf"));
    LongWork work(parent, QStringLiteral("Saving as PDF..."));
    QString error;
    if (document.writePdf(path, &error, [&](int page) { return work.step(double(page) / document.pageCount()); }))
        return true;
    // A cancelled save already has the user's answer; only a real failure is reported.
    if (!work.cancelled())
        Messages::instance().error(title, QStringLiteral("The report could not be saved to %1:\n%2").arg(path, error));
    return false;
}

bool ReportOutput::saveSpreadsheet(QWidget *parent, const TimesheetExport &sheet)
{
    QString path = FileDialogs::instance().saveFileName(parent, QStringLiteral("Save as spreadsheet"),
                                                        suggestedName(sheet.title(), QStringLiteral("xlsx")),
                                                        QStringLiteral("Excel workbooks (*.xlsx);;CSV files (*.csv)"));
    if (path.isEmpty())
        return false;
    path = withSuffix(path, QStringLiteral("xlsx"));
    LongWork work(parent, QStringLiteral("Saving as spreadsheet..."));
    QString error;
    if (sheet.write(path, &error, [&](double done) { return work.step(done); }))
        return true;
    if (!work.cancelled())
        Messages::instance().error(sheet.title(), QStringLiteral("The timesheet could not be saved to %1:\n%2").arg(path, error));
    return false;
}

ReportPreview::ReportPreview(std::shared_ptr<const ReportDocument> document, const QString &title,
                             std::optional<TimesheetExport> sheet, QWidget *parent)
    : QPrintPreviewDialog(parent), m_document(std::move(document)), m_title(title), m_sheet(std::move(sheet))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(title);
    // A separate top-level window with a maximize button, unlike a plain dialog.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    printer()->setDocName(title);
    m_document->applyPageLayout(*printer());
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paint);

    // Qt's own toolbar, found as a child. Without it, the added actions still work through their
    // shortcuts, because addAction puts them on the window.
    QToolBar *bar = findChild<QToolBar *>();
    const auto add = [&](const QString &name, const QString &text, const char *icon, const QKeySequence &key) {
        auto *a = new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        // Same format as ToolIcons::tipWithShortcut: "Save as PDF (Ctrl+S)".
        a->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        addAction(a);
        if (bar) {
            bar->addAction(a);
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return a;
    };
    if (bar) {
        // The pages are laid out for Letter, portrait: other paper would cut them.
        for (QAction *a : bar->actions())
            if (a->text() == QLatin1String("Portrait") || a->text() == QLatin1String("Landscape")
                || a->text() == QLatin1String("Page setup"))
                a->setVisible(false);
            else if (a->text() == QLatin1String("Print")) {
                // Qt's own would open its print dialog past the dialog seam and
                // print without progress; this prints as the reports dialog does.
                cmdPrint = a;
                a->setObjectName(QStringLiteral("cmdPrint"));
                // Every connection of triggered is removed first, so Qt's own print handler no
                // longer runs.
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, this, [this] { ReportOutput::print(this, *m_document, m_title); });
            }
        bar->addSeparator();
    }
    cmdSavePdf = add(QStringLiteral("cmdSavePdf"), QStringLiteral("Save as PDF"), "document-save-as",
                     QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(cmdSavePdf, &QAction::triggered, this, [this] { ReportOutput::savePdf(this, *m_document, m_title); });
    if (m_sheet) {
        cmdSaveSheet = add(QStringLiteral("cmdSaveSheet"), QStringLiteral("Save as spreadsheet"), "x-office-spreadsheet",
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        connect(cmdSaveSheet, &QAction::triggered, this, [this] { ReportOutput::saveSpreadsheet(this, *m_sheet); });
    }
    // A preferred size, which showEvent then fits to the screen.
    resize(900, 860);
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QPrintPreviewDialog::showEvent(event);
    // Fitted right away; before the frame exists, this uses the parent's frame as its guess.
    fitToScreen(this);
    // Again once the window manager has framed it: only then is the frame known.
    QTimer::singleShot(0, this, [this] { fitToScreen(this); });
}

int ReportPreview::refreshPages()
{
    auto *widget = findChild<QPrintPreviewWidget *>();
    // updatePreview makes the preview emit paintRequested again, so paint lays the pages out anew;
    // the new page count is returned.
    widget->updatePreview();
    return widget->pageCount();
}

void ReportPreview::paint(QPrinter *printer)
{
    // Applied to whichever printer the preview passes in, so its pages match the document's
    // layout.
    m_document->applyPageLayout(*printer);
    const int pages = m_document->pageCount();
    // Under 20 pages, rendering runs without a progress window. From 20 pages on, a window without
    // Cancel shows how far it is.
    if (pages < 20) {
        m_document->render(*printer);
        return;
    }
    LongWork work(this, QStringLiteral("Preparing pages..."), false);
    // The fraction is page over pages: page 10 of 40 shows 250 of 1000.
    m_document->render(*printer, [&](int page) { return work.step(double(page) / pages); });
}
