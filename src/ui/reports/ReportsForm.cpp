/*
 * Dialog where the user picks one of three reports, sets its date range or completion option, and
 * previews or prints it. The constructor builds and wires the widgets, then FormCreate resets the
 * choices and lbReportsClick enables only what the selected report uses, while DatesChange keeps
 * the range ordered. btnRintPreviewClick reads the data under a progress display, lays the pages
 * out once into a ReportDocument, and hands that document either to ReportOutput::print or to a
 * modal ReportPreview. A database error from reading or layout ends in a message, and nothing is
 * shown.
 */
#include "ui/reports/ReportsForm.h"

#include "data/MainDM.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "reports/ProjectTreeRep.h"
#include "reports/TimesheetRep.h"
#include "ui/main/HelpContext.h"
#include "ui/reports/LongWork.h"
#include "ui/reports/ReportPreview.h"
#include "ui/widgets/DateFormat.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int kHelpContext = 140;
// The list shows these texts and the code compares the selected text with them, so each string is
// both caption and report key: changing one changes both.
const QString kByPeople = QStringLiteral("Timesheet by people");
const QString kByDates = QStringLiteral("Timesheet by dates");
const QString kStructure = QStringLiteral("Project structure");
} // namespace

TfrmReports::TfrmReports(TdmMain *dataModule, QWidget *parent) : QDialog(parent), dm(dataModule)
{
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(QStringLiteral("Velmora - Reports"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // execute creates the dialog on the stack, so it must not delete itself when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setHelpContext(this, kHelpContext);

    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    lbReports = new QListWidget(this);
    named(lbReports, "lbReports");
    // Sorted by text, so the order given to addItems in FormCreate doesn't decide the order shown.
    lbReports->setSortingEnabled(true);
    lbReports->setFixedSize(137, 73);
    laSelReport = new QLabel(QStringLiteral("&Select report:"), this);
    named(laSelReport, "laSelReport");
    laSelReport->setBuddy(lbReports);

    const QString shortFormat = shortDateFormat();
    const auto picker = [&](const char *name) {
        auto *d = new QDateEdit(this);
        named(d, name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(shortFormat);
        d->setMinimumWidth(110);
        d->setEnabled(false);
        return d;
    };
    dpFromDate = picker("dpFromDate");
    dpToDate = picker("dpToDate");
    laDateFrom = new QLabel(QStringLiteral("&From date:"), this);
    named(laDateFrom, "laDateFrom");
    laDateFrom->setBuddy(dpFromDate);
    laDateTo = new QLabel(QStringLiteral("&To date:"), this);
    named(laDateTo, "laDateTo");
    laDateTo->setBuddy(dpToDate);
    chkCompleted = new QCheckBox(QStringLiteral("&Including completed tasks"), this);
    named(chkCompleted, "chkCompleted");
    chkCompleted->setEnabled(false);

    btnPreview = new QPushButton(QStringLiteral("Pre&view"), this);
    named(btnPreview, "btnPreview");
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    named(btnPrint, "btnPrint");
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    named(btnCancel, "btnCancel");
    // Without autoDefault, focusing Print or Cancel doesn't make that button the Enter target, so
    // Enter keeps previewing.
    for (QPushButton *b : {btnPreview, btnPrint, btnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(75);
    }
    btnPreview->setDefault(true); // Enter previews the chosen report
    btnPreview->setEnabled(false);
    btnPrint->setEnabled(false);

    auto *options = new QGridLayout;
    options->addWidget(laDateFrom, 0, 0);
    options->addWidget(dpFromDate, 0, 1);
    options->addWidget(laDateTo, 1, 0);
    options->addWidget(dpToDate, 1, 1);
    options->addWidget(chkCompleted, 2, 0, 1, 2);
    options->setRowStretch(3, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(laSelReport);
    left->addWidget(lbReports);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(4);
    top->addLayout(options);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(lbReports, dpFromDate);
    setTabOrder(dpFromDate, dpToDate);
    setTabOrder(dpToDate, chkCompleted);
    setTabOrder(chkCompleted, btnPreview);
    setTabOrder(btnPreview, btnPrint);
    setTabOrder(btnPrint, btnCancel);

    connect(lbReports, &QListWidget::itemSelectionChanged, this, &TfrmReports::lbReportsClick);
    // A double-click previews, but only while a report is selected, which the Preview button's
    // enabled state tells.
    connect(lbReports, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnPreview->isEnabled())
            btnRintPreviewClick(btnPreview);
    });
    connect(dpFromDate, &QDateEdit::dateChanged, this, [this] { DatesChange(dpFromDate); });
    connect(dpToDate, &QDateEdit::dateChanged, this, [this] { DatesChange(dpToDate); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnRintPreviewClick(btnPreview); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnRintPreviewClick(btnPrint); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
    lbReports->setFocus();
}

void TfrmReports::execute(TdmMain *dataModule, QWidget *parent)
{
    TfrmReports dialog(dataModule, parent);
    Dialogs::instance().exec(dialog);
}

void TfrmReports::FormCreate(const QDate &today)
{
    // Blocks dateChanged so DatesChange doesn't react to these settings; the end date is set
    // first, then the start, which is never after it.
    const QSignalBlocker a(dpFromDate), b(dpToDate);
    dpToDate->setDate(today);
    QDate from = today;
    // Steps back a day at a time to the latest Sunday on or before today: on a Wednesday three
    // steps, on a Sunday none, so the default range spans at most seven days.
    while (from.dayOfWeek() != Qt::Sunday)
        from = from.addDays(-1);
    dpFromDate->setDate(from);
    lbReports->clear();
    lbReports->addItems({kByDates, kByPeople, kStructure});
    // No row current or selected, so lbReportsClick below disables Preview and Print until the
    // user chooses.
    lbReports->setCurrentRow(-1);
    lbReports->clearSelection();
    lbReportsClick();
}

QString TfrmReports::selectedReport() const
{
    const QList<QListWidgetItem *> items = lbReports->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void TfrmReports::lbReportsClick()
{
    const QString report = selectedReport();
    btnPreview->setEnabled(!report.isEmpty());
    btnPrint->setEnabled(!report.isEmpty());
    // With nothing selected only the buttons change; the pickers and the checkbox keep their last
    // state.
    if (report.isEmpty())
        return;
    // The structure report uses the completed-tasks option and no dates; both timesheets use dates
    // only.
    const bool dates = report != kStructure;
    dpFromDate->setEnabled(dates);
    dpToDate->setEnabled(dates);
    chkCompleted->setEnabled(!dates);
}

void TfrmReports::DatesChange(QDateEdit *changed)
{
    // Keeps the start no later than the end by moving the other picker: setting the end to Monday
    // while the start is that week's Friday pulls the start back to Monday. That setDate fires
    // dateChanged for the other picker, whose check then finds the range ordered and stops.
    if (changed == dpToDate && dpFromDate->date() > dpToDate->date())
        dpFromDate->setDate(dpToDate->date());
    else if (changed == dpFromDate && dpToDate->date() < dpFromDate->date())
        dpToDate->setDate(dpFromDate->date());
}

void TfrmReports::btnRintPreviewClick(QPushButton *sender)
{
    const QString report = selectedReport();
    if (report.isEmpty())
        return;
    // Declared outside the try so the print and preview steps after it can still use them.
    std::unique_ptr<BandReport> rep;
    std::optional<TimesheetExport> sheet;
    std::shared_ptr<ReportDocument> document;
    try {
        bool found = false;
        {
            // Scoped so this progress display ends before the warning or the layout progress
            // appears.
            LongWork busy(this, QStringLiteral("Reading the report's data..."), false);
            Connection *connection = dm->connection();
            if (report == kByPeople || report == kByDates) {
                std::unique_ptr<TrepTimesheet> ts;
                if (report == kByPeople)
                    ts = std::make_unique<TrepTsByPeople>(connection);
                else
                    ts = std::make_unique<TrepTsByDates>(connection);
                // PrepareData answers whether the period has any records; the spreadsheet form is
                // taken before ts is moved into rep.
                found = ts->PrepareData(dpFromDate->date(), dpToDate->date());
                sheet = ts->spreadsheet();
                rep = std::move(ts);
            } else {
                auto pt = std::make_unique<TrepProjectTree>(connection);
                // Without a selected project ProjectID is zero and the short-circuit skips the
                // query, so the report counts as empty.
                found = dm->ProjectID() != 0 && pt->PrepareData(dm->ProjectID(), chkCompleted->isChecked());
                rep = std::move(pt);
            }
        }
        if (!found) {
            rep.reset();
            Messages::instance().warning(report, report == kStructure
                                                     ? QStringLiteral("No records found for current project and completion status")
                                                     : QStringLiteral("No records found for selected period"));
            return;
        }
        LongWork work(this, QStringLiteral("Laying out the pages..."));
        // layout reports its fraction done through this callback and gets back whatever work.step
        // answers.
        document = rep->layout([&](double done) { return work.step(done); });
    } catch (const DbError &e) {
        Messages::instance().error(windowTitle(), e.text());
        return;
    }
    if (!document)
        return; // cancelled
    const QString title = rep->title();
    if (sender == btnPrint) {
        ReportOutput::print(this, *document, title);
        return;
    }
    // The preview shares the laid-out document; sheet holds a value only for the timesheets and
    // stays empty for the structure report.
    ReportPreview preview(document, title, sheet, this);
    Dialogs::instance().exec(preview);
}
