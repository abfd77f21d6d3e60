/*
 * Drives the reports dialog on a fresh SQLite database with ANNA connected. It covers the report
 * list, which options each report enables, the date range, warnings on empty results, preview,
 * printing, saving, keyboard use and database failures. The fixture fixes the locale to US English
 * so dates in titles read like 11/1/26, and it can book hours on a small project. Scripted dialogs
 * answer the preview and print dialogs, and scripted file dialogs give the save paths. Saved and
 * printed PDFs are read back as text lines to check the totals. LongWork's busy cursor and
 * cancellable progress are tested on their own at the end.
 */
#include "ui/UiFixture.h"

#include "data/MainDM.h"
#include "reports/ReportFixture.h"
#include "ui/main/HelpContext.h"
#include "ui/reports/LongWork.h"
#include "ui/reports/ReportPreview.h"
#include "ui/reports/ReportsForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {

// A Wednesday; the week it falls in starts on Sunday, November 1.
const QDate kWed(2026, 11, 4);

class ReportsFormTest : public UiTest
{
protected:
    ReportsFormTest()
    {
        // The default locale is set here and restored in the destructor, so the date formats in
        // titles stay fixed for these tests only.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A constructor cannot use ASSERT, so a failed connect is reported with the shown messages
        // and the test still runs.
        EXPECT_TRUE(dm.Connect(db.connectionString(), "ANNA", "")) << messages.texts().join('\n').toStdString();
        form = std::make_unique<TfrmReports>(&dm);
    }
    ~ReportsFormTest() override { QLocale::setDefault(QLocale::system()); }

    void choose(const QString &report)
    {
        // Only an exact match counts, and the name must appear once.
        const auto items = form->lbReports->findItems(report, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << report.toStdString();
        form->lbReports->setCurrentItem(items.first());
    }
    int exec(const QString &sql, const QVariantList &values = {})
    {
        // The first table name found in the statement picks the key column, and anything else
        // counts as an HOURS insert; "GRP_PROJECTID" does not contain "PROJECTS", so a GROUPS
        // insert still picks GRP_ID.
        return int(Command(*dm.connection()).executeInsert(sql, values, sql.contains("PERSONS")    ? "PRN_ID"
                                                                          : sql.contains("PROJECTS") ? "PRJ_ID"
                                                                          : sql.contains("GROUPS")   ? "GRP_ID"
                                                                          : sql.contains("PARTS")    ? "PRT_ID"
                                                                          : sql.contains("TASKS")    ? "TSK_ID"
                                                                                                     : "HOR_ID"));
    }
    // A project with one task and two bookings of ANNA that a cut cell would misadd.
    int bookings()
    {
        const int prj = exec("insert into PROJECTS (PRJ_NAME) values ('Apollo')");
        const int grp = exec("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'Design')", {prj});
        const int prt = exec("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'Screens')", {grp});
        const int tsk = exec("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'Login')", {prt});
        // Two bookings of 12.75 hours on Wednesday and Thursday make the 25.5 total checked in the
        // printed reports.
        for (int d : {0, 1})
            exec("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, 12.75, :P, 'n')",
                 {tsk, kWed.addDays(d), dm.UserID()});
        return prj;
    }
    QStringList pdfLines(const QString &path) { return ReportTest::lines(ReportTest::pdfPagesOf(path)); }

    TdmMain dm;
    std::unique_ptr<TfrmReports> form;
    QTemporaryDir dir;
};

TEST_F(ReportsFormTest, OpensWithSortedReportsNothingChosenAndTheWeekSoFar)
{
    EXPECT_EQ(form->objectName(), "frmReports");
    EXPECT_EQ(form->windowTitle(), "Velmora - Reports");
    EXPECT_EQ(helpContextOf(form.get()), 140);
    QStringList names;
    for (int i = 0; i < form->lbReports->count(); ++i)
        names << form->lbReports->item(i)->text();
    EXPECT_EQ(names, QStringList({"Project structure", "Timesheet by dates", "Timesheet by people"}));
    EXPECT_TRUE(form->lbReports->selectedItems().isEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{form->dpFromDate, form->dpToDate, form->chkCompleted, form->btnPreview, form->btnPrint})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(form->chkCompleted->isChecked());
    EXPECT_EQ(form->laSelReport->buddy(), form->lbReports);
    for (const char *name : {"laSelReport", "laDateFrom", "laDateTo", "btnCancel"})
        EXPECT_NE(form->findChild<QWidget *>(name), nullptr) << name;

    const struct
    {
        QDate today, from;
    } days[] = {{QDate(2026, 11, 1), QDate(2026, 11, 1)}, {kWed, QDate(2026, 11, 1)}, {QDate(2026, 11, 7), QDate(2026, 11, 1)}};
    for (const auto &d : days) {
        choose("Timesheet by dates");
        // A report is chosen first to show that FormCreate also clears the choice and disables
        // Preview again.
        form->FormCreate(d.today);
        EXPECT_EQ(form->dpToDate->date(), d.today);
        EXPECT_EQ(form->dpFromDate->date(), d.from) << d.today.toString().toStdString();
        EXPECT_TRUE(form->lbReports->selectedItems().isEmpty());
        EXPECT_FALSE(form->btnPreview->isEnabled());
    }
}

TEST_F(ReportsFormTest, ChosenReportEnablesItsOptions)
{
    const struct
    {
        const char *report;
        bool dates, completed;
    } cases[] = {{"Timesheet by dates", true, false}, {"Project structure", false, true}, {"Timesheet by people", true, false}};
    for (const auto &c : cases) {
        choose(c.report);
        EXPECT_TRUE(form->btnPreview->isEnabled());
        EXPECT_TRUE(form->btnPrint->isEnabled());
        EXPECT_EQ(form->dpFromDate->isEnabled(), c.dates) << c.report;
        EXPECT_EQ(form->dpToDate->isEnabled(), c.dates) << c.report;
        EXPECT_EQ(form->chkCompleted->isEnabled(), c.completed) << c.report;
    }
    form->lbReports->clearSelection();
    EXPECT_FALSE(form->btnPreview->isEnabled());
    EXPECT_FALSE(form->btnPrint->isEnabled());
    // Clearing the choice disables only the buttons; the date and completed options keep whatever
    // the last report set.
    EXPECT_TRUE(form->dpFromDate->isEnabled()) << "the options keep their state";
}

TEST_F(ReportsFormTest, RangeNeverRunsBackwards)
{
    form->FormCreate(kWed);
    choose("Timesheet by people");
    // Setting the to date before the from date pulls the from date back; a from date after the to
    // date pushes the to date forward.
    form->dpToDate->setDate(kWed.addDays(-5));
    EXPECT_EQ(form->dpFromDate->date(), kWed.addDays(-5));
    form->dpFromDate->setDate(kWed.addDays(2));
    EXPECT_EQ(form->dpToDate->date(), kWed.addDays(2));
    form->dpFromDate->setDate(kWed);
    EXPECT_EQ(form->dpToDate->date(), kWed.addDays(2)) << "an earlier from date leaves the to date";
}

TEST_F(ReportsFormTest, NothingToPrintIsSaidWithTheReportsNameAsTitle)
{
    bookings();
    // kWed minus 10 days is Sunday, October 25, so the range is that single day and both bookings
    // (November 4 and 5) fall outside it.
    form->FormCreate(kWed.addDays(-10));
    const struct
    {
        const char *report, *text;
    } cases[] = {{"Timesheet by people", "No records found for selected period"},
                 {"Timesheet by dates", "No records found for selected period"},
                 // No project is selected.
                 {"Project structure", "No records found for current project and completion status"}};
    for (const auto &c : cases) {
        for (QPushButton *b : {form->btnPreview, form->btnPrint}) {
            messages.clear();
            choose(c.report);
            b->click();
            ASSERT_EQ(messages.shown.size(), 1) << c.report;
            EXPECT_EQ(messages.shown[0].kind, "warning");
            EXPECT_EQ(messages.shown[0].title, c.report);
            EXPECT_EQ(messages.shown[0].text, c.text);
        }
    }
    // An empty result shows only the warning; no preview or print dialog opens.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ReportsFormTest, PreviewZoomPrintAndSavesKeepTheTotals)
{
    bookings();
    // Thursday, November 5, gives the range November 1 through 5, which the preview's title shows.
    form->FormCreate(kWed.addDays(1));
    choose("Timesheet by people");
    const QString pdf = dir.filePath("saved.pdf"), printed = dir.filePath("printed.pdf"), sheet = dir.filePath("saved");
    const QString printedFromPreview = dir.filePath("preview-printed.pdf");
    int pages = 0;
    dialogs.steps << [&](QDialog &d) {
        auto &preview = dynamic_cast<ReportPreview &>(d);
        EXPECT_EQ(preview.windowTitle(), "Timesheet by people from 11/1/26 through 11/5/26");
        auto *widget = preview.findChild<QPrintPreviewWidget *>();
        // The page count is read again after zooming and moving to the last page; it must stay at
        // 1.
        pages = preview.refreshPages();
        widget->zoomIn();
        widget->setCurrentPage(pages);
        pages = preview.refreshPages();
        // The two saves take these answers in order: the PDF path first, then the sheet path
        // without a suffix.
        files.answers << pdf << sheet;
        preview.cmdSavePdf->trigger();
        EXPECT_NE(preview.cmdSaveSheet, nullptr);
        preview.cmdSaveSheet->trigger();
        // The preview's own Print asks through the seam too.
        dialogs.steps << [&](QDialog &printDialog) {
            static_cast<QPrintDialog &>(printDialog).printer()->setOutputFileName(printedFromPreview);
            return int(QDialog::Accepted);
        };
        EXPECT_NE(preview.cmdPrint, nullptr);
        if (preview.cmdPrint)
            preview.cmdPrint->trigger();
        // Rejecting closes the preview; by then, the PDF, the sheet and the print from the preview
        // have all been written.
        return int(QDialog::Rejected);
    };
    form->btnPreview->click();
    // The preview and the print dialog it opened are the only dialogs recorded.
    ASSERT_EQ(dialogs.shown, QStringList({"frmPreview", "dlgPrint"}));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();

    dialogs.steps << [&](QDialog &d) {
        static_cast<QPrintDialog &>(d).printer()->setOutputFileName(printed);
        return int(QDialog::Accepted);
    };
    form->btnPrint->click();
    EXPECT_EQ(dialogs.shown.last(), "dlgPrint");

    for (const QString &path : {pdf, printed, printedFromPreview}) {
        const QStringList text = pdfLines(path);
        EXPECT_EQ(text.filter("Total for ANNA").join('|'), "Total for ANNA is 25.5 hours") << path.toStdString();
        // Saved from the preview, printed from it and printed from the dialog: hours whole.
        EXPECT_EQ(text.filter(" 12.75 Apollo Design Screens Login").size(), 2) << text.join('\n').toStdString();
    }
    EXPECT_TRUE(QFile::exists(sheet + ".xlsx")) << "the workbook gets its suffix";
}

TEST_F(ReportsFormTest, ProjectStructureUsesTheSelectedProjectAndTheCompletedBox)
{
    const int prj = bookings();
    // Opening the groups makes Apollo the current project, whose name the structure report puts in
    // its title.
    ASSERT_TRUE(dm.OpenGroups(prj));
    choose("Project structure");
    form->chkCompleted->setChecked(true);
    QString title;
    dialogs.steps << [&](QDialog &d) {
        title = d.windowTitle();
        return int(QDialog::Rejected);
    };
    form->btnPreview->click();
    EXPECT_EQ(title, "Project \"Apollo\" structure - Including completed tasks");
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ReportsFormTest, CancelCloses)
{
    form->show();
    // Escape and Cancel both close the dialog, and the result is Rejected.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    form->show();
    form->btnCancel->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

} // namespace

namespace {

TEST_F(ReportsFormTest, KeyboardAndTheMainWindowsCommandReachTheReports)
{
    // The date boxes show four-digit years.
    EXPECT_TRUE(form->dpFromDate->displayFormat().contains("yyyy")) << "never a two-digit year to type";
    bookings();
    form->FormCreate(kWed.addDays(1));
    form->show();
    form->lbReports->setFocus();
    // Return on the list with no report chosen must not open a preview.
    QTest::keyClick(form->lbReports, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "nothing chosen yet: Enter does nothing";
    choose("Timesheet by dates");
    QTest::keyClick(form->lbReports, Qt::Key_Return);
    EXPECT_EQ(dialogs.shown, QStringList({"frmPreview"}));

    dialogs.shown.clear();
    dialogs.steps << [](QDialog &d) {
        EXPECT_TRUE(d.findChild<QListWidget *>("lbReports")->selectedItems().isEmpty());
        return int(QDialog::Rejected);
    };
    // The command opens a fresh dialog with no report chosen, even after a choice was made on the
    // one above.
    TfrmReports::execute(&dm, nullptr);
    EXPECT_EQ(dialogs.shown, QStringList({"frmReports"}));
}

} // namespace

namespace {

TEST(LongWorkTest, BusyCursorAtOnceAndCancelStopsTheWork)
{
    {
        // The wait cursor is set as soon as the object exists, and the destructor removes it; the
        // inner braces end its life before the final check.
        LongWork work(nullptr, "Working...");
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // step answers true while the work may go on.
        EXPECT_TRUE(work.step(0.5));
        QProgressDialog *progress = nullptr;
        // The progress dialog is found by its object name among the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "dlgProgress")
                progress = qobject_cast<QProgressDialog *>(w);
        ASSERT_NE(progress, nullptr);
        progress->cancel();
        // After Cancel on the dialog, the next step answers false and cancelled() reports it.
        EXPECT_FALSE(work.step(0.6));
        EXPECT_TRUE(work.cancelled());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

TEST_F(ReportsFormTest, DatabaseFailureIsShownAndNothingPreviewed)
{
    bookings();
    form->FormCreate(kWed.addDays(1));
    // Dropping HOURS makes the timesheet queries fail at the database.
    Command(*dm.connection()).execute("drop table HOURS");
    for (const char *report : {"Timesheet by people", "Timesheet by dates"}) {
        messages.clear();
        choose(report);
        form->btnPreview->click();
        // Each failure shows exactly one error, titled with the form's caption, and opens no
        // preview.
        ASSERT_EQ(messages.shown.size(), 1) << report;
        EXPECT_EQ(messages.shown[0].kind, "error");
        EXPECT_EQ(messages.shown[0].title, "Velmora - Reports");
        EXPECT_FALSE(messages.shown[0].text.isEmpty());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

} // namespace
