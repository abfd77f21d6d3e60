/*
 * Tests the task types dialog, with its grid, Edit box and Add and Delete buttons, once for each
 * engine the instantiation macro at the end supplies. SetUp seeds two types, bug and feature,
 * gives bug one task in alpha's part so it is in use, requeries dm.Types and selects the alpha
 * project. listed reads the grid's first column in row order, selectType makes a row current by
 * its name, and buttonsEnabled checks both buttons at once. The tests cover adding, renaming,
 * cancelling, refusing a blank name and deleting, including deleting a type that is in use.
 */
#include "EditorFixture.h"

#include "ui/settings/TypesForm.h"
#include "ui/widgets/DbEdit.h"
#include "ui/widgets/DbGrid.h"

#include <QPushButton>

namespace {

class TypesFormTest : public ReviewTest
{
protected:
    void SetUp() override
    {
        ReviewTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so this check
        // keeps the seeding from running afterwards.
        if (IsSkipped() || HasFatalFailure())
            return;
        bug = type("bug");
        feature = type("feature");
        task(alphaPart, {bug});
        // The types were inserted outside dm.Types, so it is requeried before any form reads it.
        dm.Types->requery();
        selectProject(alpha);
    }
    QStringList listed(const TfrmTypes &w)
    {
        QStringList out;
        for (int r = 0; r < w.grdTypes->model()->rowCount(); ++r)
            out << w.grdTypes->model()->index(r, 0).data().toString();
        return out;
    }
    void selectType(TfrmTypes &w, const QString &name)
    {
        // indexOf gives -1 for a missing name, and the ASSERT reports it instead of selecting an
        // invalid index.
        const int row = int(listed(w).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        w.grdTypes->setCurrentIndex(w.grdTypes->model()->index(row, 0));
    }
    bool buttonsEnabled(const TfrmTypes &w) { return w.btnAdd->isEnabled() && w.btnDel->isEnabled(); }

    int bug = 0, feature = 0;
};

// After Add, focus moves to the Edit box and both buttons are disabled until the row is settled.
// Enter saves the type, the grid re-sorts so analysis comes first, focus goes back to the grid and
// the dialog stays open.
TEST_P(TypesFormTest, AddedTypeIsSavedWithEnterAndStandsInNameOrder)
{
    TfrmTypes w(&dm);
    showDialog(w);
    EXPECT_EQ(w.windowTitle(), "Task types");
    EXPECT_EQ(QApplication::focusWidget(), w.grdTypes) << "the list has the focus at first";
    EXPECT_TRUE(buttonsEnabled(w));
    QTest::mouseClick(w.btnAdd, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), w.Edit);
    EXPECT_FALSE(w.btnAdd->isEnabled());
    EXPECT_FALSE(w.btnDel->isEnabled());
    typeKeys("analysis");
    typeKey(Qt::Key_Return);
    EXPECT_EQ(count("select count(*) from Types where TYP_NAME = 'analysis'"), 1);
    EXPECT_EQ(listed(w), QStringList({"analysis", "bug", "feature"}));
    EXPECT_EQ(QApplication::focusWidget(), w.grdTypes);
    EXPECT_TRUE(buttonsEnabled(w));
    EXPECT_TRUE(w.isVisible()) << "Enter does not close the window";
}

// A close request is refused while a new row is pending. The first Esc drops only that row and
// leaves the type count at 2. The second Esc, with nothing pending, closes the dialog.
TEST_P(TypesFormTest, EscGivesUpANewTypeAndClosingWaitsForEnterOrEsc)
{
    TfrmTypes w(&dm);
    showDialog(w);
    QTest::mouseClick(w.btnAdd, Qt::LeftButton);
    typeKeys("half");
    w.close();
    EXPECT_TRUE(w.isVisible()) << "refused while a type is pending";
    typeKey(Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible()) << "Esc gave up the row only";
    EXPECT_TRUE(buttonsEnabled(w));
    EXPECT_EQ(count("select count(*) from Types"), 2);
    EXPECT_EQ(listed(w), QStringList({"bug", "feature"}));
    typeKey(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible()) << "with nothing pending Esc closes";
}

// Selecting a row loads its name into Edit. Typing over it disables Add, and Enter writes the new
// name to the same TYP_ID.
TEST_P(TypesFormTest, ATypeIsRenamedInTheBox)
{
    TfrmTypes w(&dm);
    showDialog(w);
    selectType(w, "feature");
    EXPECT_EQ(w.Edit->text(), "feature");
    w.Edit->setFocus();
    w.Edit->selectAll();
    typeKeys("story");
    EXPECT_FALSE(w.btnAdd->isEnabled());
    typeKey(Qt::Key_Enter);
    EXPECT_EQ(value("select TYP_NAME from Types where TYP_ID = :T", {feature}), "story");
    EXPECT_TRUE(buttonsEnabled(w));
}

TEST_P(TypesFormTest, ABlankNameIsRefusedAndStaysForCorrection)
{
    TfrmTypes w(&dm);
    showDialog(w);
    QTest::mouseClick(w.btnAdd, Qt::LeftButton);
    typeKeys("  ");
    typeKey(Qt::Key_Return);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_EQ(messages.shown[0].title, "Task types");
    EXPECT_TRUE(dm.Types->isEditing());
    typeKey(Qt::Key_Escape);
    EXPECT_EQ(count("select count(*) from Types"), 2);
}

// The cases run in order on one dialog, and messages.answers gives the reply to the confirmation.
// Saying no keeps feature. Saying yes to bug brings a second message and keeps it, because the
// seeded task uses it. Saying yes to feature removes it from the table and the grid.
TEST_P(TypesFormTest, DeletingAsksAndATypeInUseIsRefused)
{
    TfrmTypes w(&dm);
    showDialog(w);
    const struct
    {
        const char *type;
        bool yes;
        QStringList said;
        bool gone;
    } cases[] = {
        {"feature", false, {"Delete the type \"feature\"?"}, false},
        {"bug", true, {"Delete the type \"bug\"?", "Type \"bug\" is assigned to some tasks and cannot be deleted!"}, false},
        {"feature", true, {"Delete the type \"feature\"?"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        selectType(w, c.type);
        messages.clear();
        messages.answers = {c.yes};
        QTest::mouseClick(w.btnDel, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), c.said);
        for (const auto &m : messages.shown)
            EXPECT_EQ(m.title, "Task types");
        EXPECT_EQ(count("select count(*) from Types where TYP_NAME = :N", {c.type}), c.gone ? 0 : 1);
        EXPECT_EQ(listed(w).contains(c.type), !c.gone);
    }
}

// Tasks are removed before types, so no type is in use. With no rows, Delete shows no message.
TEST_P(TypesFormTest, DeleteOnAnEmptyListAsksNothing)
{
    sql().execute("delete from TASKS");
    sql().execute("delete from Types");
    dm.Types->requery();
    TfrmTypes w(&dm);
    showDialog(w);
    QTest::mouseClick(w.btnDel, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(TypesFormTest);

} // namespace
