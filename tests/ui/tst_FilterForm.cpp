/*
 * Tests the filter dialog and the main form's filter command; each test is parameterised and
 * instantiated once per database engine. Three task types are inserted out of name order in SetUp,
 * and dm.Types is requeried so the dialog lists them. The dialog reads the type filter, the
 * completed flag and the date range from the data module. The command opens it through the
 * fixture's queued dialog steps. On OK it stores the choices in the data module and the
 * show-completed setting, then reloads the tree with the selection kept; Cancel leaves both
 * untouched.
 */
#include "TreeFixture.h"

#include "ui/main/HelpContext.h"
#include "ui/review/FilterForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>

namespace {

class FilterFormTest : public TreeTest
{
protected:
    // Stops when the base setup skipped the test or failed fatally, so types are inserted only
    // into a ready fixture.
    void SetUp() override
    {
        TreeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Inserted out of order: the dialog lists them by name.
        chore = type("Chore");
        bug = type("Bug");
        idea = type("Idea");
        // Requeried so the data module's type list includes the three types just inserted.
        dm.Types->requery();
    }
    // Renders each line top to bottom as its text plus + when checked or - when not, for example
    // Bug+ Chore- Idea+.
    static QStringList lines(const TfrmFilter &f)
    {
        QStringList out;
        for (int i = 0; i < f.CheckList->count(); ++i)
            out << f.CheckList->item(i)->text() + (f.CheckList->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return out;
    }
    // Finds a line by its exact text; the assertion fails unless exactly one line matches, so a
    // typo cannot pass by checking nothing.
    static void check(TfrmFilter &f, const QString &text, bool on)
    {
        const QList<QListWidgetItem *> found = f.CheckList->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Picks a date as the user does: typed into the picker's field.
    static void pick(QDateEdit *picker, const QDate &day)
    {
        picker->setFocus();
        picker->setDate(day);
    }
    // Ids of the inserted types, used to build and compare type filters.
    int chore = 0, bug = 0, idea = 0;
};

TEST_P(FilterFormTest, OpensWithTheDataModulesSettingsAndTheDesignedControls)
{
    {
        TfrmFilter f(&dm, form.get());
        EXPECT_EQ(f.objectName(), "frmFilter");
        EXPECT_EQ(f.windowTitle(), "Filter settings");
        EXPECT_EQ(lines(f), QStringList({"Bug+", "Chore+", "Idea+"})) << "an empty filter checks every type";
        EXPECT_EQ(f.chkComplete->text(), "&Show complete tasks");
        EXPECT_EQ(f.chkComplete->toolTip(), "Chek to see the complete ones and activate again");
        EXPECT_EQ(f.dpFromDate->date(), dm.DateFrom());
        EXPECT_EQ(f.dpToDate->date(), dm.DateTo());
        EXPECT_TRUE(f.dpFromDate->calendarPopup());
        EXPECT_EQ(f.findChild<QLabel *>("laFrom")->buddy(), f.dpFromDate);
        EXPECT_EQ(f.findChild<QLabel *>("laTo")->buddy(), f.dpToDate);
        // Context 85 is the one the help tests map to filter.html.
        EXPECT_EQ(helpContextOf(f.CheckList), 85);
        // The tab order of the dialog; the parts of a compound control are passed over.
        auto nextTab = [](QWidget *from) {
            QWidget *w = from->nextInFocusChain();
            while (w != from && (w->focusPolicy() == Qt::NoFocus || from->isAncestorOf(w)))
                w = w->nextInFocusChain();
            return w;
        };
        QStringList order;
        QWidget *w = f.CheckList;
        // Six steps, starting from the list, visit each expected control once.
        for (int i = 0; i < 6; ++i, w = nextTab(w))
            order << w->objectName();
        EXPECT_EQ(order, QStringList({"CheckList", "chkComplete", "dpFromDate", "dpToDate", "btnCancel", "btnOk"}));
        // This year and next year can be picked.
        const QDate nextYear(QDate::currentDate().year() + 1, 12, 31);
        EXPECT_LE(f.dpToDate->minimumDate(), QDate(2000, 1, 1));
        EXPECT_GE(f.dpToDate->maximumDate(), nextYear);
        pick(f.dpToDate, nextYear);
        EXPECT_EQ(f.dpToDate->date(), nextYear);
    }
    // Entries are ids as text. 77 and x match no inserted type, so only Idea and Bug may be
    // checked.
    dm.TypeFilter() = QStringList{QString::number(idea), QString::number(bug), "77", "x"};
    dm.SetIncludeCompleted(true);
    TfrmFilter f(&dm, form.get());
    EXPECT_EQ(lines(f), QStringList({"Bug+", "Chore-", "Idea+"})) << "unknown entries are ignored";
    EXPECT_TRUE(f.chkComplete->isChecked());

    // Without a data module, the list stays empty.
    TfrmFilter bare(nullptr, form.get());
    EXPECT_EQ(bare.CheckList->count(), 0);
}

TEST_P(FilterFormTest, ThePickersShowTheYearInFourDigitsInEveryLocale)
{
    // The default locale is saved and restored afterwards, so later tests run with the locale they
    // started with.
    const QLocale before;
    for (const char *name : {"en_US", "de_DE", "en_GB", "ja_JP", "C"}) {
        SCOPED_TRACE(name);
        // The dialog is built after the default locale changes, so its pickers take that locale's
        // format.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        TfrmFilter f(&dm, form.get());
        for (QDateEdit *picker : {f.dpFromDate, f.dpToDate}) {
            pick(picker, QDate(2031, 7, 9));
            EXPECT_TRUE(picker->text().contains("2031")) << picker->text().toStdString();
            // Read back, the date is the same, not one of another century.
            EXPECT_EQ(QLocale().toDate(picker->text(), picker->displayFormat()), QDate(2031, 7, 9))
                << picker->displayFormat().toStdString();
        }
    }
    QLocale::setDefault(before);
}

TEST_P(FilterFormTest, ThePickerTheUserDidNotTouchFollows)
{
    TfrmFilter f(&dm, form.get());
    const QDate d(2026, 3, 10);
    pick(f.dpFromDate, d);
    // To set after From gives an ordered range, so From stays where it was.
    pick(f.dpToDate, d.addDays(5));
    EXPECT_EQ(f.dpFromDate->date(), d);

    // Moving To before From drags From along, so the range never inverts.
    pick(f.dpToDate, d.addDays(-2));
    EXPECT_EQ(f.dpToDate->date(), d.addDays(-2));
    EXPECT_EQ(f.dpFromDate->date(), d.addDays(-2)) << "From follows a To set before it";

    pick(f.dpFromDate, d.addDays(7));
    EXPECT_EQ(f.dpFromDate->date(), d.addDays(7));
    EXPECT_EQ(f.dpToDate->date(), d.addDays(7)) << "To follows a From set after it";

    // Once the range is ordered, moving From back inside it leaves To alone.
    pick(f.dpFromDate, d);
    EXPECT_EQ(f.dpToDate->date(), d.addDays(7)) << "an ordered range is left alone";
}

TEST_P(FilterFormTest, GetCheckedTypesListsTheCheckedIdentifiersTopToBottom)
{
    TfrmFilter f(&dm, form.get());
    // The stale entry shows that the list is cleared before it is filled.
    QStringList out = {"stale"};
    f.GetCheckedTypes(&out);
    // Ids come in list order, which is name order: Bug, Chore, Idea, whatever order they were
    // inserted in.
    EXPECT_EQ(out, QStringList({QString::number(bug), QString::number(chore), QString::number(idea)}));
    check(f, "Chore", false);
    f.GetCheckedTypes(&out);
    EXPECT_EQ(out, QStringList({QString::number(bug), QString::number(idea)}));
    for (const char *t : {"Bug", "Idea"})
        check(f, t, false);
    f.GetCheckedTypes(&out);
    EXPECT_TRUE(out.isEmpty());
    // A null list is accepted and nothing is written.
    f.GetCheckedTypes(nullptr);
}

TEST_P(FilterFormTest, TheFilterCommandStoresWhatIsConfirmedAndReloadsTheTree)
{
    const int prj = project("Filtered"), g = group(prj, "G"), p = part(g, "P");
    // The third task is given the person and two dates that make it complete, so it is hidden
    // while completed tasks are excluded.
    const int tBug = task(p, "bug", {bug}), tChore = task(p, "chore", {chore}),
              tDone = task(p, "done", {{}, me, QDate::currentDate(), QDate::currentDate()});
    choose(prj);
    select(node(ProjectTree::Task, tBug));
    ASSERT_EQ(node(ProjectTree::Task, tDone), nullptr);

    // The box opens with the stored value, not the data module's.
    WriteShowCompleted(true);
    // The data module starts without completed tasks, so a checked box can only come from the
    // stored setting.
    ASSERT_FALSE(dm.IncludeCompleted());
    const QDate from(2026, 1, 5), to(2026, 2, 6);
    // The picked range is ordered, so neither picker drags the other; the data module must get
    // exactly these two dates.
    dialogs.steps << [&](QDialog &dialog) {
        auto &f = static_cast<TfrmFilter &>(dialog);
        EXPECT_TRUE(f.chkComplete->isChecked());
        check(f, "Chore", false);
        pick(f.dpToDate, to);
        pick(f.dpFromDate, from);
        f.btnOk->click();
        return f.result();
    };
    // The command shows the dialog, and the queued step answers it.
    form->cmdFilterExecute();
    EXPECT_EQ(dialogs.shown, QStringList({"frmFilter"}));
    EXPECT_TRUE(ReadShowCompleted());
    EXPECT_TRUE(dm.IncludeCompleted());
    EXPECT_EQ(dm.TypeFilter(), QStringList({QString::number(bug), QString::number(idea)}));
    EXPECT_EQ(dm.DateFrom(), from);
    EXPECT_EQ(dm.DateTo(), to);
    EXPECT_NE(node(ProjectTree::Task, tDone), nullptr) << "approved tasks are listed now";
    EXPECT_EQ(node(ProjectTree::Task, tChore), nullptr);
    EXPECT_EQ(tree()->selectedNode(), node(ProjectTree::Task, tBug)) << "the selection is kept";

    // Confirming with the box cleared stores that; Cancel changes nothing at all.
    dialogs.steps << [&](QDialog &dialog) {
        auto &f = static_cast<TfrmFilter &>(dialog);
        f.chkComplete->setChecked(false);
        f.btnOk->click();
        return f.result();
    };
    form->cmdFilterExecute();
    EXPECT_FALSE(ReadShowCompleted());
    EXPECT_FALSE(dm.IncludeCompleted());
    EXPECT_EQ(node(ProjectTree::Task, tDone), nullptr);

    // Kept to prove that Cancel leaves the type filter as it was.
    const QStringList filter = dm.TypeFilter();
    dialogs.steps << [&](QDialog &dialog) {
        auto &f = static_cast<TfrmFilter &>(dialog);
        f.chkComplete->setChecked(true);
        check(f, "Bug", false);
        pick(f.dpFromDate, QDate(2020, 1, 1));
        f.btnCancel->click();
        return f.result();
    };
    form->cmdFilterExecute();
    EXPECT_FALSE(ReadShowCompleted());
    EXPECT_FALSE(dm.IncludeCompleted());
    EXPECT_EQ(dm.TypeFilter(), filter);
    // From keeps the date confirmed earlier, not the 2020 date picked before Cancel.
    EXPECT_EQ(dm.DateFrom(), from);

    // Every line unchecked empties the filter, which lists every type.
    dialogs.steps << [&](QDialog &dialog) {
        auto &f = static_cast<TfrmFilter &>(dialog);
        for (const char *t : {"Bug", "Chore", "Idea"})
            check(f, t, false);
        f.btnOk->click();
        return f.result();
    };
    form->cmdFilterExecute();
    // Unchecking every line stores an empty filter, and the tree then lists tasks of any type
    // again.
    EXPECT_TRUE(dm.TypeFilter().isEmpty());
    EXPECT_NE(node(ProjectTree::Task, tChore), nullptr);
}

// Runs every test above once for each engine the macro supplies.
VELMORA_INSTANTIATE_ENGINES(FilterFormTest);

} // namespace
