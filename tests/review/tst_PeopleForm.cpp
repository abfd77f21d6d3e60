/*
 * Tests the members window, TfrmPeople, once for each engine. The window has a member grid with a
 * navigator, a managers grid for the selected project, Add and Remove buttons, and a server-login
 * button. The helpers select a member row, read managers from both the grid and the database,
 * refresh the command states before reading buttons, and script the password dialog. The tests
 * cover layout, when buttons are enabled, adding and removing managers, name rules, deletion with
 * timesheet entries, pending rows on focus loss and on closing, and making PostgreSQL server
 * logins.
 */
#include "EditorFixture.h"
#include "ScriptedPlatform.h"
#include "SecuredTeam.h"

#include "ui/main/ActionList.h"
#include "ui/settings/PeopleForm.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class PeopleFormTest : public ReviewTest
{
protected:
    // Makes the member current in the grid, as a click on the row does.
    void selectMember(TfrmPeople &w, const QString &name)
    {
        // Scans the People dataset for an exact name and moves the grid's current index to that
        // row. If none matches, FAIL records a failure and returns from the helper only.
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
        // Button states are recomputed by the action list's update, which the form otherwise runs
        // when idle, so it runs first to make isEnabled current.
        w.cmdPeopleList->update();
        return b->isEnabled();
    }
    void TearDown() override
    {
        ReviewTest::TearDown();
        team.dropLogins(); // after the database that holds their rights
    }
    // The password dialog's step: each pair typed in turn and OK pressed, as
    // a user tries again after a refusal; its `shown` collects what it saw.
    ScriptedDialogs::Step typePasswords(const QList<QPair<QString, QString>> &tries, QStringList *shown = nullptr)
    {
        // Every pair is typed into the same dialog and OK is clicked. A refused pair leaves the
        // dialog open for the next one, and the dialog's final result is returned as the step's
        // answer.
        return [=](QDialog &dialog) {
            auto *password = dialog.findChild<QLineEdit *>("edPassword");
            auto *confirm = dialog.findChild<QLineEdit *>("edConfirm");
            // Records the dialog's name and member label once for each showing, not once for each
            // try.
            if (shown)
                *shown << dialog.objectName() << dialog.findChild<QLabel *>("laMember")->text();
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
            for (const auto &[first, second] : tries) {
                password->setText(first);
                confirm->setText(second);
                dialog.findChild<QPushButton *>("btnOk")->click();
            }
            return dialog.result();
        };
    }
    // The reason the login button gives, with it off.
    QString offBecause(TfrmPeople &w)
    {
        // Fails the test if the button is enabled, then returns the reason it gives.
        EXPECT_FALSE(enabled(w, w.btnLogin));
        return w.btnLogin->toolTip();
    }
    // Opens a connection with the member's own login.
    bool logsIn(const QString &role, const QString &password)
    {
        // A separate connection with the member's own role, so an open connection proves the
        // password the server holds. A DbError means the login was refused.
        Connection c;
        c.setConnectionString(team.memberCs);
        try {
            c.open(role, password);
        } catch (const DbError &) {
            return false;
        }
        return c.isOpen();
    }

    SecuredTeam team;
    ScriptedDialogs dialogs;

    void insertMember(TfrmPeople &w, const QString &typed)
    {
        // The grid takes focus first so that the navigator's Insert acts on the member grid.
        w.grdPeople->setFocus();
        QTest::mouseClick(w.Navigator->button(DbNavigator::Insert), Qt::LeftButton);
        ASSERT_EQ(dm.People->state(), Dataset::State::Insert);
        typeKeys(typed);
        // Return moves the typed cell into the row, which stays in Insert until Post or closing.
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
    // Only Insert, Delete, Post and Cancel are shown. First and Refresh are checked so that a
    // hidden navigator button showing by mistake would fail.
    for (auto b : {DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Post, DbNavigator::Cancel,
                   DbNavigator::First, DbNavigator::Refresh})
        if (!w.Navigator->button(b)->isHidden())
            visible << w.Navigator->button(b)->toolTip();
    EXPECT_EQ(visible, QStringList({"Insert record", "Delete record", "Post edit", "Cancel edit"}));
}

TEST_P(PeopleFormTest, AddAndRemoveFollowTheProjectTheListsAndTheRowState)
{
    // Held by pointer so the window without a project is destroyed before one is built with alpha
    // selected.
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
    // BOB is added twice. The second attempt writes nothing and gives exactly one message, and the
    // Managers dataset ends in Browse, not left mid-insert.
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
    // Remove asks nothing and deletes only the manager link, so the member row stays.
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
    // ANNA already manages alpha, so the expected lists start with ANNA.
    selectProject(alpha, {me});
    TfrmPeople w(&dm);
    showDialog(w);
    selectMember(w, "BOB");
    QTest::mouseClick(w.btnAddManager, Qt::LeftButton);
    EXPECT_EQ(managerRows(alpha), QStringList({"ANNA", "BOB"}));
    EXPECT_EQ(managers(w), QStringList({"ANNA", "BOB"}));
    // Adding BOB to alpha leaves his management of beta unchanged.
    EXPECT_EQ(managerRows(beta), QStringList{"BOB"});
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();

    // Added by another console since the list was read: said, and now listed.
    selectMember(w, "CARL");
    // CARL is linked to alpha behind the form. The Add finds the existing link, says so, adds no
    // second row, and refreshes the grid to list him.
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
    // CARL is deleted after he was selected. The Add fails with an error, and no manager row and
    // no pending insert are left behind.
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
        // A warning from the form carries the members title. A duplicate is reported by the member
        // rules with the shorter title.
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
        // Counted before each case so that a saved case adds exactly one row and a refused case
        // adds none.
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
            // A refused row stays in Insert so the user can correct it. Escape then cancels it, so
            // the next case starts from Browse.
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
    // CARL gets a task but no timesheet entry, while BOB gets a booking, so only BOB is protected.
    const int carlsTask = task(alphaPart, {{}, carl});
    TfrmPeople w(&dm);
    showDialog(w);

    selectMember(w, "BOB");
    messages.answers = {true};
    QTest::mouseClick(w.Navigator->button(DbNavigator::Delete), Qt::LeftButton);
    // Deleting BOB asks first, then refuses because of his booking, which gives two messages and
    // leaves the row in place.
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
    // Ctrl+Delete in the grid goes through the same question. No keeps CARL, and a second try
    // answered Yes deletes him.
    QTest::keyClick(w.grdPeople, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList({"Delete record?"}));
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :P", {carl}), 1);
    messages.answers = {true};
    QTest::keyClick(w.grdPeople, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :P", {carl}), 0);
    // CARL's task outlives him with no assignee.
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
    // Delivers the focus change so that the grid can drop the row that was never typed into.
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
        // Closing with a typed pending row posts it, and the check runs after the window is
        // destroyed at the end of the block.
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_NAME = 'EVE'"), 1);
    {
        TfrmPeople w(&dm);
        showDialog(w);
        w.grdPeople->setFocus();
        QTest::mouseClick(w.Navigator->button(DbNavigator::Insert), Qt::LeftButton);
        // Closing with an empty new row cancels it, with no message.
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(dm.People->state(), Dataset::State::Browse);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(PeopleFormTest, TheServerLoginButtonSaysWhyItIsOff)
{
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    EXPECT_EQ(w.btnLogin->text(), "Server &login...");
    // SQLite has no server logins, and an unsecured PostgreSQL database has not been prepared for
    // them, so each gives its own reason.
    if (engine() == Engine::SQLite)
        EXPECT_EQ(offBecause(w).toStdString(), "Server logins are for a PostgreSQL database: a database file has none, "
                                               "it trusts everyone who may open it.");
    else
        EXPECT_EQ(offBecause(w).toStdString(), "This database is not prepared for member logins yet: its administrator "
                                               "runs velmora-db secure first.");
    // A click on the disabled button opens no dialog.
    QTest::mouseClick(w.btnLogin, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_P(PeopleFormTest, AManagerMakesAMembersServerLoginWhichThenLogsIn)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "server logins are PostgreSQL's";
    // The test's own account owns the database and may create roles.
    team.secure(*dm.connection(), cs());
    const QString jonas = ServerLogins::unique("JONAS");
    // Registered so that dropLogins removes the login the form is about to create.
    team.remember(jonas);
    person(jonas);
    // The member was inserted behind the People dataset, so it is read again before the grid can
    // select it.
    dm.People->requery();
    selectProject(alpha);
    TfrmPeople w(&dm);
    showDialog(w);
    selectMember(w, jonas);
    ASSERT_TRUE(enabled(w, w.btnLogin)) << w.btnLogin->toolTip().toStdString();
    EXPECT_EQ(w.btnLogin->toolTip(), "Make the server login of the selected member, or set its password anew");

    // Refused in the dialog, which stays: two passwords that differ, an empty one.
    QStringList shown;
    // Three tries in one showing: two refused pairs, each answered by a message while the dialog
    // stays open, then a matching pair that is accepted.
    dialogs.steps << typePasswords({{"secret-1", "secret-2"}, {"", ""}, {"secret-1", "secret-1"}}, &shown);
    QTest::mouseClick(w.btnLogin, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList({"frmLoginPassword", QStringLiteral("The server login of %1").arg(jonas)}));
    ASSERT_EQ(messages.shown.size(), 3) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(messages.shown[0].text, "The two passwords differ. Please type the same password twice.");
    EXPECT_EQ(messages.shown[1].text, "Please type a password: a login needs one.");
    EXPECT_EQ(messages.shown[2].kind, "information");
    EXPECT_EQ(messages.shown[2].text, QStringLiteral("%1 can now log in with this password.").arg(jonas));
    // Only the accepted password opens a connection, so the refused pairs left nothing on the
    // server.
    EXPECT_TRUE(logsIn(jonas, "secret-1"));
    EXPECT_FALSE(logsIn(jonas, "secret-2"));

    // Again: the same login takes the new password; cancelled, nothing changes.
    messages.clear();
    // The login already exists this time, so the form only sets the new password and says so.
    dialogs.steps << typePasswords({{"secret-3", "secret-3"}});
    QTest::mouseClick(w.btnLogin, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("The password of %1's login was set anew.").arg(jonas)});
    EXPECT_TRUE(logsIn(jonas, "secret-3"));
    EXPECT_FALSE(logsIn(jonas, "secret-1"));
    messages.clear();
    QTest::mouseClick(w.btnLogin, Qt::LeftButton); // the script is used up: cancelled
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(logsIn(jonas, "secret-3"));

    // Off while a member row is being edited: the name it makes a login for is the stored one.
    w.grdPeople->setFocus();
    // Editing the row turns the button off, so a login is made only for the stored name, never for
    // an unsaved one.
    dm.People->edit();
    EXPECT_FALSE(enabled(w, w.btnLogin));
    QTest::mouseClick(w.Navigator->button(DbNavigator::Cancel), Qt::LeftButton);
    EXPECT_TRUE(enabled(w, w.btnLogin));

    // What the server refuses reaches the user as its sentence.
    selectMember(w, "BOB");
    // BOB is deleted after he was selected. The form still asks for a password, and the refusal is
    // shown as an error.
    db().exec("delete from PERSONS where PRN_NAME = 'BOB'");
    dialogs.steps << typePasswords({{"x", "x"}});
    QTest::mouseClick(w.btnLogin, Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_TRUE(messages.shown[0].text.startsWith("\"BOB\" is not a member of this team.")) << messages.last().toStdString();
}

TEST_P(PeopleFormTest, ALoginThatMayNotCreateRolesOrANonManagerSeesTheButtonOff)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "server logins are PostgreSQL's";
    team.secure(*dm.connection(), cs());
    const QString jonas = ServerLogins::unique("JONAS");
    const int jonasId = person(jonas);
    // JONAS manages alpha, so a missing manager role cannot be the reason his button is off.
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {alpha, jonasId});
    team.addLogin(*dm.connection(), jonas);

    // A manager of the project on his own member's login.
    {
        TdmMain asJonas;
        ASSERT_TRUE(asJonas.Connect(team.memberCs, jonas, SecuredTeam::password(jonas)))
            << messages.texts().join('\n').toStdString();
        asJonas.OpenProjects();
        ASSERT_TRUE(asJonas.OpenGroups(alpha));
        ASSERT_TRUE(asJonas.IsManager());
        TfrmPeople w(&asJonas);
        showDialog(w);
        EXPECT_EQ(offBecause(w).toStdString(), "Your server login may not create logins. Ask the database administrator "
                                               "to make the member's login (velmora-db add-login).");
    }
    // A login that may, but not a manager of the selected project.
    selectProject(beta, {bob});
    ASSERT_FALSE(dm.IsManager());
    TfrmPeople w(&dm);
    showDialog(w);
    EXPECT_EQ(offBecause(w).toStdString(), "Only a manager of the selected project may make members' server logins.");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();
}

VELMORA_INSTANTIATE_ENGINES(PeopleFormTest);

} // namespace
