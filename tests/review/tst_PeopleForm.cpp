#include "EditorFixture.h"

#include "ui/main/ActionList.h"
#include "ui/settings/PeopleForm.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

class PeopleFormTest : public ReviewTest
{
protected:
    // Makes the member current in the grid, as a click on the row does.
    void selectMember(TfrmPeople &w, const QString &name)
    {
        for (int r = 0; r < dm.People->recordCount(); ++r)
            if (dm.People->valueAt(r, dm.People->findField("PRN_NAME")).toString() == name) {
                w.grdPeople->setCurrentIndex(w.grdPeople->model()->index(r, 0));
                return;
            }
        FAIL() << "no member " << name.toStdString();
    }
    static QStringList managers(const TfrmPeople &w)
    {
        QStringList out;
        for (int r = 0; r < w.grdManagers->model()->rowCount(); ++r)
            out << w.grdManagers->model()->index(r, 0).data().toString();
        out.sort();
        return out;
    }
    QStringList managerRows(int projectId)
    {
        QStringList out;
        ResultSet rs = sql().open("select PRN_NAME from MANAGERS, PERSONS where PM_PERSONID = PRN_ID and "
                                  "PM_PROJECTID = :P order by PRN_NAME",
                                  {projectId});
        while (rs.next())
            out << rs.value(0).toString();
        return out;
    }
    static bool enabled(TfrmPeople &w, QPushButton *b)
    {
        w.cmdPeopleList->update();
        return b->isEnabled();
    }
    void insertMember(TfrmPeople &w, const QString &typed)
    {
        w.grdPeople->setFocus();
        QTest::mouseClick(w.Navigator->button(DbNavigator::Insert), Qt::LeftButton);
        ASSERT_EQ(dm.People->state(), Dataset::State::Insert);
        typeKeys(typed);
        typeKey(Qt::Key_Return); // the cell's text reaches the row
    }
};

TEST_P(PeopleFormTest, IsBuiltAsDesigned)
{
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    EXPECT_EQ(w.windowTitle(), "Velmora - Members");
    EXPECT_EQ(w.grdPeople->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(w.grdPeople->model()->headerData(1, Qt::Horizontal).toString(), "e-mail");
    EXPECT_EQ(w.findChild<QLabel *>("laManagers")->text(), "Project &Managers");
    EXPECT_EQ(w.btnRemoveManager->text(), "&Remove");
    EXPECT_EQ(w.btnRemoveManager->toolTip(), "Remove selected member from the team");
    EXPECT_EQ(w.btnAddManager->text(), "&Add");
    EXPECT_EQ(w.btnAddManager->toolTip(), "Add selectod person to the team");
    QStringList visible;
    for (auto b : {DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Post, DbNavigator::Cancel,
                   DbNavigator::First, DbNavigator::Refresh})
        if (!w.Navigator->button(b)->isHidden())
            visible << w.Navigator->button(b)->toolTip();
    EXPECT_EQ(visible, QStringList({"Insert record", "Delete record", "Post edit", "Cancel edit"}));
}

TEST_P(PeopleFormTest, AddAndRemoveFollowTheProjectTheListsAndTheRowState)
{
    auto w = std::make_unique<TfrmPeople>(&dm);
    showDialog(*w);
    EXPECT_FALSE(enabled(*w, w->btnAddManager)) << "no project selected";
    EXPECT_FALSE(enabled(*w, w->btnRemoveManager));
    w.reset();

    selectProject(alpha);
    w = std::make_unique<TfrmPeople>(&dm);
    showDialog(*w);
    EXPECT_TRUE(enabled(*w, w->btnAddManager));
    EXPECT_FALSE(enabled(*w, w->btnRemoveManager)) << "no managers yet";
    selectMember(*w, "BOB");
    QTest::mouseClick(w->btnAddManager, Qt::LeftButton);
    EXPECT_TRUE(enabled(*w, w->btnRemoveManager));

    // While a member row is pending, neither; after cancelling, both again.
    dm.People->edit();
    EXPECT_FALSE(enabled(*w, w->btnAddManager));
    EXPECT_FALSE(enabled(*w, w->btnRemoveManager));
    QTest::mouseClick(w->Navigator->button(DbNavigator::Cancel), Qt::LeftButton);
    EXPECT_TRUE(enabled(*w, w->btnAddManager));
    EXPECT_TRUE(enabled(*w, w->btnRemoveManager));
}

TEST_P(PeopleFormTest, ManagersAreAddedOnceAndRemovedWithoutAsking)
{
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    for (const char *name : {"CARL", "BOB", "BOB"}) {
        selectMember(w, name);
        QTest::mouseClick(w.btnAddManager, Qt::LeftButton);
    }
    EXPECT_EQ(managerRows(alpha), QStringList({"BOB", "CARL"})) << "BOB once";
    EXPECT_EQ(managers(w), QStringList({"BOB", "CARL"}));
    EXPECT_TRUE(managerRows(beta).isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{"\"BOB\" already manages this project."}) << "the second BOB, refused";
    EXPECT_EQ(dm.Managers->state(), Dataset::State::Browse);
    messages.clear();

    w.grdManagers->setCurrentIndex(w.grdManagers->model()->index(0, 0));
    const QString removed = w.grdManagers->model()->index(0, 0).data().toString();
    w.cmdPeopleList->update(); // as falling idle does
    QTest::mouseClick(w.btnRemoveManager, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.isEmpty()) << "no question";
    EXPECT_EQ(managers(w).size(), 1);
    EXPECT_FALSE(managerRows(alpha).contains(removed));
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_NAME = :N", {removed}), 1) << "the member stays";
}

TEST_P(PeopleFormTest, AManagerOfOtherProjectsIsAddedToThisOne)
{
    const int gamma = project("gamma");
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {beta, bob});
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {gamma, carl});
    selectProject(alpha, {me});
    TfrmPeople w(&dm);
    showDialog(w);
    selectMember(w, "BOB");
    QTest::mouseClick(w.btnAddManager, Qt::LeftButton);
    EXPECT_EQ(managerRows(alpha), QStringList({"ANNA", "BOB"}));
    EXPECT_EQ(managers(w), QStringList({"ANNA", "BOB"}));
    EXPECT_EQ(managerRows(beta), QStringList{"BOB"});
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();

    // Added by another console since the list was read: said, and now listed.
    selectMember(w, "CARL");
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {alpha, carl});
    QTest::mouseClick(w.btnAddManager, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"\"CARL\" already manages this project."});
    EXPECT_EQ(count("select count(*) from MANAGERS where PM_PROJECTID = :P and PM_PERSONID = :M", {alpha, carl}), 1);
    EXPECT_EQ(managers(w), QStringList({"ANNA", "BOB", "CARL"}));
    EXPECT_EQ(managerRows(gamma), QStringList{"CARL"});
    EXPECT_EQ(dm.Managers->state(), Dataset::State::Browse);
}

TEST_P(PeopleFormTest, AManagerOfAMemberDeletedElsewhereIsNotLeftHalfAdded)
{
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    selectMember(w, "CARL");
    db().exec("delete from PERSONS where PRN_ID = :P", {carl});
    QTest::mouseClick(w.btnAddManager, Qt::LeftButton);
    EXPECT_TRUE(managerRows(alpha).isEmpty());
    EXPECT_EQ(dm.Managers->state(), Dataset::State::Browse);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
}

TEST_P(PeopleFormTest, MembersAreAddedInUpperCaseAndRefusedNamesAreExplained)
{
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    const struct
    {
        const char *typed;
        bool saved;
        const char *says; // the start of the warning, when refused
        const char *title = "Velmora - Members";
        const char *pasted = nullptr; // put into the field after typing, as another program's paste can
    } cases[] = {
        {"dora", true, nullptr},
        {"   ", false, "A member needs a name."},
        {"x", false, "A member needs a name.", "Velmora - Members", "\x01\x7f"}, // nothing to see
        {"-all-", false, "\"-ALL-\" is reserved"},
        {"-unassigned-", false, "\"-UNASSIGNED-\" is reserved"},
        {"Bob", false, "\"BOB\" is already a member.", "Velmora"}, // said by the member rules
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        const int members = count("select count(*) from PERSONS");
        insertMember(w, c.typed);
        if (c.pasted)
            dm.People->fieldByName("PRN_NAME")->setValue(QString::fromLatin1(c.pasted));
        QTest::mouseClick(w.Navigator->button(DbNavigator::Post), Qt::LeftButton);
        EXPECT_EQ(count("select count(*) from PERSONS"), members + (c.saved ? 1 : 0));
        if (c.saved) {
            EXPECT_EQ(count("select count(*) from PERSONS where PRN_NAME = :N", {QString(c.typed).toUpper()}), 1);
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(dm.People->state(), Dataset::State::Browse);
        } else {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, "warning");
            EXPECT_EQ(messages.shown[0].title, c.title);
            EXPECT_TRUE(messages.shown[0].text.startsWith(c.says)) << messages.last().toStdString();
            EXPECT_EQ(dm.People->state(), Dataset::State::Insert) << "kept for correction";
            typeKey(Qt::Key_Escape);
            EXPECT_EQ(dm.People->state(), Dataset::State::Browse);
        }
    }
}

TEST_P(PeopleFormTest, AMemberWithTimesheetEntriesIsKeptOthersGoAfterTheQuestion)
{
    selectProject(alpha);
    book(task(alphaPart), bob, QDate::currentDate(), 1);
    const int carlsTask = task(alphaPart, {{}, carl});
    TfrmPeople w(&dm);
    showDialog(w);

    selectMember(w, "BOB");
    messages.answers = {true};
    QTest::mouseClick(w.Navigator->button(DbNavigator::Delete), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, "Delete record?");
    EXPECT_EQ(messages.shown[0].kind, "confirm") << "asked with OK and Cancel";
    EXPECT_EQ(messages.shown[1].text, "User \"BOB\" has timesheet information and cannot be deleted!");
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :P", {bob}), 1);

    // Ctrl+Delete in the grid asks the same; No keeps the member.
    messages.clear();
    selectMember(w, "CARL");
    w.grdPeople->setFocus();
    messages.answers = {false};
    QTest::keyClick(w.grdPeople, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList({"Delete record?"}));
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :P", {carl}), 1);
    messages.answers = {true};
    QTest::keyClick(w.grdPeople, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :P", {carl}), 0);
    EXPECT_FALSE(value("select TSK_CURASSIGNID from TASKS where TSK_ID = :T", {carlsTask}).isValid())
        << "the task stays, unassigned";
}

TEST_P(PeopleFormTest, AnUntouchedNewRowIsDroppedWhenTheGridLosesTheFocus)
{
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    const int members = dm.People->recordCount();
    w.grdPeople->setFocus();
    QTest::mouseClick(w.Navigator->button(DbNavigator::Insert), Qt::LeftButton);
    ASSERT_EQ(dm.People->state(), Dataset::State::Insert);
    w.grdManagers->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dm.People->state(), Dataset::State::Browse);
    EXPECT_EQ(dm.People->recordCount(), members);
}

TEST_P(PeopleFormTest, ClosingSavesATypedMemberAndDropsAnEmptyRow)
{
    selectProject(alpha);
    {
        TfrmPeople w(&dm);
        showDialog(w);
        insertMember(w, "eve");
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_NAME = 'EVE'"), 1);
    {
        TfrmPeople w(&dm);
        showDialog(w);
        w.grdPeople->setFocus();
        QTest::mouseClick(w.Navigator->button(DbNavigator::Insert), Qt::LeftButton);
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(dm.People->state(), Dataset::State::Browse);
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(PeopleFormTest);

} // namespace
