/*
 * Tests the main window TfrmMain wired to a TdmMain data module: its named widgets and toolbar
 * order, each command's caption, hint and shortcut, the connect flow, the rules that enable
 * commands, closing with a stored window layout, and help contexts. No dialog waits for a user.
 * Each entry queued in dialogs.steps receives the next dialog shown and returns its result, and
 * dialogs.shown records their object names. The messages member records every message box and
 * answers questions from messages.answers. Database tests log in through connectAs, which stores
 * one connection named Team that points at the fixture database.
 */
#include "UiFixture.h"

#include "data/MainDM.h"
#include "ui/main/ActionList.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainPanes.h"
#include "ui/main/MainToolBar.h"
#include "ui/main/ProjectTree.h"
#include "platform/IconTheme.h"
#include "ui/main/ToolIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// Shared fixture: a data module, a main form bound to it, and small readers for widgets found by
// object name.
class MainFormTest : public UiTest
{
protected:
    // dm is declared before form, so it is built first and destroyed last. The form may therefore
    // keep the pointer for its whole life.
    MainFormTest() { form.setDataModule(&dm); }

    // The label must exist, because findChild's result is used without a null check.
    QString panel(const char *name) const { return form.findChild<QLabel *>(name)->text(); }
    QAction *action(const char *name) const { return form.findChild<QAction *>(name); }
    // Returns the project combo's texts in order, for comparison with what the database holds.
    QStringList projectItems() const
    {
        QStringList out;
        for (int i = 0; i < form.cmbProjects->count(); ++i)
            out << form.cmbProjects->itemText(i);
        return out;
    }
    // Replaces the stored connections with Team, queues one login step for user on Team, and runs
    // the connect command. On failure the ASSERT ends only this helper, not the calling test, and
    // prints every message shown, which usually carries the reason for the refusal.
    void connectAs(const QString &user)
    {
        storeConnections({"Team=" + db.connectionString()});
        dialogs.steps << login(user, "Team");
        form.cmdConnectExecute();
        ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
    }

    TdmMain dm;
    TfrmMain form;
};

TEST_F(MainFormTest, IsBuiltWithItsNamedPartsAndDesignTexts)
{
    EXPECT_EQ(form.objectName(), "frmMain");
    EXPECT_EQ(form.windowTitle(), "Velmora - Management Console 1.0");
    // findChild searches the whole object tree, so each of these names may sit at any depth below
    // the form.
    for (const char *name : {"toolMain", "pnlLeft", "cmbProjects", "Tree", "spltHorMain", "pnlRight", "grdTimesheet",
                             "pnlMid", "navTimesheet", "toolNotes", "TaskControl", "statMain", "actsMain", "separLast",
                             "btnHelp", "btnAbout"})
        EXPECT_NE(form.findChild<QObject *>(name), nullptr) << name;
    // The notes toolbar starts hidden, and the tree starts disabled until a project is chosen.
    EXPECT_TRUE(form.toolNotes->isHidden());
    EXPECT_FALSE(form.Tree->isEnabled());
    EXPECT_EQ(form.findChild<QLabel *>("laProject")->text(), "&Project:");
    // The buddy makes the "&Project:" mnemonic (Alt+P) move focus to the project combo.
    EXPECT_EQ(form.findChild<QLabel *>("laProject")->buddy(), form.cmbProjects);
    EXPECT_EQ(form.findChild<QToolButton *>("btnHelp")->toolTip(), "Help (F1)");
    EXPECT_EQ(form.findChild<QToolButton *>("btnHelp")->text(), "Help - F1");
    EXPECT_EQ(form.findChild<QToolButton *>("btnAbout")->toolTip(), "About Velmora");
    EXPECT_EQ(form.spltHorMain->widget(0), form.findChild<QWidget *>("pnlLeft"));
    EXPECT_EQ(form.spltHorMain->widget(1), form.findChild<QWidget *>("pnlRight"));

    // Toolbar: buttons in order, dividers between groups, then the stretch, Help and About.
    QStringList order;
    // Separators are written as "|"; every other entry is written as the object name of the widget
    // the toolbar made for it or was given.
    for (QAction *a : form.toolMain->actions()) {
        QWidget *w = form.toolMain->widgetForAction(a);
        order << (a->isSeparator() ? QStringLiteral("|") : w->objectName());
    }
    // separLast appears by name and not as "|", so it is a widget entry and not a separator
    // action.
    EXPECT_EQ(order.join(' ').toStdString(),
              "btnConnect | btnFilter btnRefresh | btnCreateProject btnRenameProject btnDeleteProject | "
              "btnInsItem btnEditItem btnDelItem | btnAttach btnDetach btnNotes | btnTypes btnPeople btnSettings | "
              "btnAssigments btnApprove btnReports separLast btnHelp btnAbout");
}

TEST_F(MainFormTest, ToolbarIconsComeFromTheThemeAndLookOffWhenDisabled)
{
    ASSERT_FALSE(QIcon::themeName().isEmpty()) << "the setup installs an icon theme";
    // Mean colourfulness plus darkness of the opaque pixels (alpha above 128). For example, opaque
    // pure red scores |255−0|+|0−0|+(255−255) = 255, and mid-grey 128 scores 0+0+127 = 127. The
    // result is -1 when no pixel is opaque.
    auto grey = [](const QImage &image) {
        long sum = 0, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128) {
                    sum += qAbs(c.red() - c.green()) + qAbs(c.green() - c.blue()) + qAbs(255 - c.value());
                    ++n;
                }
            }
        return n ? sum / n : -1;
    };
    // How much the image covers its background, weighted by how dark it is.
    auto ink = [](const QImage &image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each pixel adds alpha × (1 − value/2): opaque black counts 1, opaque white 0.5,
                // and a transparent pixel 0.
                sum += c.alphaF() * (1.0 - c.valueF() / 2);
            }
        return sum;
    };
    // Only buttons whose action belongs to actsMain are checked; separators and the other toolbar
    // entries are skipped.
    for (QAction *a : form.toolMain->actions()) {
        if (a->isSeparator() || !form.actsMain->actions().contains(a))
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        // QIcon::name() is non-empty only for icons loaded from a theme.
        EXPECT_FALSE(a->icon().name().isEmpty()) << "a theme icon, not a painted letter";
        const QImage on = a->icon().pixmap(22, QIcon::Normal).toImage();
        const QImage off = a->icon().pixmap(22, QIcon::Disabled).toImage();
        EXPECT_NE(on, off);
        EXPECT_LT(grey(off), grey(on)) << "disabled is paler and less coloured";
        // Thick dark line icons merely greyed still look enabled: faint it must be.
        EXPECT_LT(ink(off), ink(on) / 2) << "disabled is faint";
    }
}

TEST(ToolIcons, TheProgramsOwnIconsStandInWhereTheDesktopHasNoTheme)
{
    // QIcon's theme name applies to the whole process, so the desktop name is saved here and
    // restored at the end for later tests.
    IconTheme::use();
    const QString desktop = QIcon::themeName();
    // Forcing the program's own theme checks that each listed name resolves even where the desktop
    // supplies none.
    QIcon::setThemeName("velmora");
    for (const char *name : {"list-add", "list-remove", "document-edit", "view-refresh", "view-filter", "network-connect",
                             "edit-delete", "dialog-ok-apply", "help-contents", "help-about"}) {
        EXPECT_TRUE(QIcon::hasThemeIcon(name)) << name;
        const QIcon icon = ToolIcons::themed({name});
        EXPECT_FALSE(icon.pixmap(22).isNull()) << name << ": drawn from the resource";
    }
    // A name no theme knows still gives a drawn icon.
    EXPECT_FALSE(ToolIcons::named({"no-such-icon-anywhere"}, "?", Qt::blue).pixmap(22).isNull());
    QIcon::setThemeName(desktop);
}

TEST_F(MainFormTest, EveryActionHasItsCaptionHintAndShortcut)
{
    const struct
    {
        const char *name, *caption, *hint, *shortcut;
    } table[] = {
        {"cmdConnect", "Connect to database", "Connect to database", "Ctrl+N"},
        {"cmdFilter", "Filter", "Set filter for tasks and timesheet", "Ctrl+I"},
        {"cmdRefresh", "Refresh", "Refresh the tree", "Ctrl+R"},
        {"cmdCreateProject", "Create New Project", "Create New Project", "Ctrl+J"},
        {"cmdRenameProject", "Rename project", "Rename project", "Ctrl+E"},
        {"cmdDeleteProject", "Delete project", "Delete project", "Ctrl+D"},
        {"cmdInsNode", "Insert item", "Insert item", "Ctrl+Ins"},
        {"cmdEditNode", "Edit item", "Edit item", "F2"},
        {"cmdDelNode", "Delete Item", "Delete Item", "Ctrl+Del"},
        {"cmdAttach", "Attach file to task", "Attach file to task", "Ctrl+T"},
        {"cmdDetach", "Remove attachment", "Remove attachment", "Ctrl+U"},
        {"cmdNotes", "Edit task notes", "Edit task notes", "Ctrl+O"},
        {"cmdTypes", "Edit task types", "Edit task types", "Ctrl+Y"},
        {"cmdPeople", "Edit members", "Edit members", "Ctrl+M"},
        {"cmdSettings", "Settings", "Settings", "Ctrl+F1"},
        {"cmdAssigments", "Assigments", "Assigments", "Ctrl+S"},
        {"cmdApprove", "Approve", "Approve", "Ctrl+V"},
        {"cmdReports", "Reports", "Reports", "Ctrl+P"},
    };
    // Requiring an exact count makes an action added to actsMain without a row here fail the test.
    ASSERT_EQ(form.actsMain->actions().size(), int(std::size(table)));
    for (const auto &row : table) {
        QAction *a = action(row.name);
        ASSERT_NE(a, nullptr) << row.name;
        EXPECT_EQ(a->text(), row.caption) << row.name;
        // The tooltip joins the hint and the shortcut, e.g. "Refresh the tree (Ctrl+R)".
        EXPECT_EQ(a->toolTip(), QString("%1 (%2)").arg(row.hint, row.shortcut)) << "the tip names the shortcut";
        EXPECT_EQ(a->statusTip(), row.hint) << row.name;
        // QKeySequence's portable text spells the Insert and Delete keys "Ins" and "Del", as the
        // table expects.
        EXPECT_EQ(a->shortcut().toString(), row.shortcut) << row.name;
        // Every command must be owned by the command set, which is how the Enabling tests find its
        // rules and handlers.
        EXPECT_EQ(a->parent(), form.actsMain) << row.name;
    }
}

TEST_F(MainFormTest, StatusBarShowsDisconnectedUntilLoginThenConnectionUserAndTotals)
{
    const char *const panels[] = {"statConnection", "statUser", "statHours", "statTasks"};
    const QStringList designed = {"Connection:", "User:", "Total hours today:", "Opened tasks:"};
    // Once a connect starts, the connection and user panels read "-disconnected-" and both totals
    // panels are blanked.
    const QStringList disconnected = {"Connection: -disconnected-", "User: -disconnected-", "", ""};
    auto texts = [&] {
        QStringList out;
        for (const char *name : panels)
            out << panel(name);
        return out;
    };
    EXPECT_EQ(texts(), designed);
    dialogs.steps << [&](QDialog &dialog) {
        EXPECT_EQ(texts(), disconnected) << "written before the login dialog shows";
        return cancel()(dialog);
    };
    storeConnections({"Team=" + db.connectionString()});
    form.cmdConnectExecute();
    // Cancelling the login leaves the disconnected texts in place.
    EXPECT_EQ(texts(), disconnected);
    // The name is typed in lower case and the panel shows it upper-cased.
    connectAs("anna");
    EXPECT_EQ(panel("statConnection"), "Connection: Team");
    EXPECT_EQ(panel("statUser"), "User: ANNA");
    EXPECT_EQ(panel("statHours"), "Total hours today: 0.0");
    EXPECT_EQ(panel("statTasks"), "Opened tasks: 0");
    // The first argument is the task count and the second the hours. 2.25 hours is shown with one
    // decimal, as "2.2".
    form.ShowTotals(7, 2.25);
    EXPECT_EQ(panel("statHours"), "Total hours today: 2.2");
    EXPECT_EQ(panel("statTasks"), "Opened tasks: 7");
}

TEST_F(MainFormTest, EmptyConnectionListWarnsThenOpensSettingsWhoseNewConnectionTheLoginOffers)
{
    // The settings dialog's Add takes its connection string from editor.answers, so the new "Local
    // team" entry points at the test database.
    editor.answers << db.connectionString();
    dialogs.steps << [](QDialog &settings) {
        EXPECT_EQ(settings.objectName(), "frmSettings");
        settings.findChild<QComboBox *>("cmbConnects")->setEditText("Local team");
        settings.findChild<QToolButton *>("btnAdd")->click();
        settings.findChild<QPushButton *>("btnOk")->click();
        // Returns whatever result the OK click left on the dialog, just as exec() would.
        return settings.result();
    };
    dialogs.steps << [](QDialog &dialog) {
        auto *connects = dialog.findChild<QComboBox *>("cmbConnects");
        // Only the connection just added is offered, so the login reads the stored list after the
        // settings dialog has saved it.
        EXPECT_EQ(connects->count(), 1);
        EXPECT_EQ(connects->itemText(0), "Local team");
        return login("anna", "Local team")(dialog);
    };
    form.cmdConnectExecute();

    ASSERT_GE(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_EQ(messages.shown[0].title, "Velmora - Management Console 1.0");
    EXPECT_EQ(messages.shown[0].text, "There are no connections configured yet. Please configure one.");
    // Within one connect command the warning comes first, then settings, then the login.
    EXPECT_EQ(dialogs.shown, QStringList({"frmSettings", "frmLogin"}));
    EXPECT_TRUE(dm.IsConnected());
    // A successful login stores the chosen connection as the latest.
    EXPECT_EQ(ReadLatestConnection(), "Local team");
}

TEST_F(MainFormTest, WithStillNoConnectionTheLoginCanOnlyBeCancelled)
{
    // Cancelling settings leaves the list empty, yet the login dialog is still shown.
    dialogs.steps << cancel(); // settings
    dialogs.steps << [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox *>("cmbConnects")->count(), 0);
        QTest::keyClicks(dialog.findChild<QLineEdit *>("edName"), "anna");
        // With no connection to choose, a typed name leaves OK disabled, so Cancel is the only way
        // out.
        EXPECT_FALSE(dialog.findChild<QPushButton *>("btnOk")->isEnabled());
        return cancel()(dialog);
    };
    form.cmdConnectExecute();
    EXPECT_EQ(dialogs.shown, QStringList({"frmSettings", "frmLogin"}));
    EXPECT_FALSE(dm.IsConnected());
}

TEST_F(MainFormTest, ConnectingAgainAndCancellingLeavesTheProgramDisconnected)
{
    // The trailing blanks in 'Apollo  ' test the trimming of project names.
    db.exec("insert into PROJECTS (PRJ_NAME) values ('Apollo  ')");
    db.exec("insert into PROJECTS (PRJ_NAME) values ('Borealis')");
    connectAs("anna");
    EXPECT_EQ(projectItems(), QStringList({"Apollo", "Borealis"})) << "trailing blanks removed, database order";
    // Connecting fills the combo but selects no project.
    EXPECT_EQ(form.cmbProjects->currentIndex(), -1);
    // Each item carries its PRJ_ID as item data; the combo shows only the name.
    EXPECT_EQ(form.cmbProjects->itemData(0).toInt(), db.value("select PRJ_ID from PROJECTS where PRJ_NAME like 'Apollo%'").toInt());
    EXPECT_TRUE(form.actsMain->ruleHolds(action("cmdFilter")));

    // Connecting again drops the current connection first. Cancelling the new login therefore
    // leaves nothing connected and the project data cleared.
    dialogs.steps << cancel();
    form.cmdConnectExecute();
    EXPECT_FALSE(dm.IsConnected());
    EXPECT_TRUE(projectItems().isEmpty());
    EXPECT_FALSE(form.Tree->isEnabled());
    EXPECT_EQ(panel("statConnection"), "Connection: -disconnected-");
    EXPECT_EQ(panel("statHours"), "");
    for (const char *name : {"cmdFilter", "cmdRefresh", "cmdAssigments", "cmdApprove", "cmdReports"})
        EXPECT_FALSE(form.actsMain->ruleHolds(action(name))) << name;
    // The latest name remains the one stored by the earlier successful login.
    EXPECT_EQ(ReadLatestConnection(), "Team") << "a cancelled login stores nothing";
}

TEST_F(MainFormTest, RefusedLoginBringsTheSameDialogBackWithWhatWasEntered)
{
    // ANNA is a member and BOB is not. The second connection, Elsewhere, makes the check on the
    // combo's current text meaningful.
    db.exec("insert into PERSONS (PRN_NAME) values ('ANNA')");
    storeConnections({"Team=" + db.connectionString(), "Elsewhere=Provider=SQLite;Data Source=" + db.folder() + "/none.db"});
    QDialog *first = nullptr;
    dialogs.steps << [&](QDialog &dialog) {
        // The address is kept so the next step can prove the refused dialog is reused rather than
        // rebuilt.
        first = &dialog;
        return login("bob", "Team", "secret")(dialog);
    };
    dialogs.steps << [&](QDialog &dialog) {
        EXPECT_EQ(&dialog, first) << "the same dialog comes back";
        EXPECT_EQ(dialog.findChild<QLineEdit *>("edName")->text(), "BOB");
        EXPECT_EQ(dialog.findChild<QLineEdit *>("edPassword")->text(), "secret");
        EXPECT_EQ(dialog.findChild<QComboBox *>("cmbConnects")->currentText(), "Team");
        // Only the name is changed here; the connection and password entered before are kept.
        return login("anna")(dialog);
    };
    form.cmdConnectExecute();
    // The refusal is the only message shown; the second, successful attempt adds none.
    EXPECT_EQ(messages.texts(), QStringList({"Incorrect login name or not a member of the team!"}));
    EXPECT_EQ(dialogs.shown, QStringList({"frmLogin", "frmLogin"}));
    EXPECT_TRUE(dm.IsConnected());
    EXPECT_EQ(panel("statUser"), "User: ANNA");
    EXPECT_EQ(ReadLatestConnection(), "Team");
}

TEST_F(MainFormTest, RefusedThenCancelledLoginStaysDisconnected)
{
    // The data source lies in a folder that does not exist, so connecting fails with an error
    // rather than a refusal.
    storeConnections({"Nowhere=Provider=SQLite;Data Source=" + db.folder() + "/missing/none.db"});
    dialogs.steps << login("anna", "Nowhere") << cancel();
    form.cmdConnectExecute();
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_FALSE(dm.IsConnected());
    // A failed connect records no latest connection.
    EXPECT_EQ(ReadLatestConnection(), "");
}

TEST_F(MainFormTest, FirstShowingRunsTheConnectCommand)
{
    storeConnections({"Team=" + db.connectionString()});
    dialogs.steps << login("anna", "Team");
    form.show();
    // The connect on first showing runs from the event loop, so events must be processed before
    // checking.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown, QStringList({"frmLogin"}));
    EXPECT_TRUE(dm.IsConnected());
    form.hide();
    form.show();
    QCoreApplication::processEvents();
    // Hiding and showing again must not run a second connect.
    EXPECT_EQ(dialogs.shown.size(), 1) << "only the first showing connects";
}

TEST_F(MainFormTest, AVisibleReviewWindowIsBroughtForwardInsteadOfConnectingOrClosing)
{
    QWidget assignments, approve;
    form.setReviewWindows(&assignments, &approve);
    storeConnections({"Team=" + db.connectionString()});
    const struct
    {
        bool assignmentsVisible, approveVisible;
        bool connects;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, false}, {false, false, true}};
    for (const auto &c : cases) {
        assignments.setVisible(c.assignmentsVisible);
        approve.setVisible(c.approveVisible);
        dialogs.shown.clear();
        messages.clear();
        // Answers the close question with No. When a review window is visible, no question is
        // asked and this answer stays unused.
        messages.answers << false;
        form.cmdConnectExecute();
        EXPECT_EQ(!dialogs.shown.isEmpty(), c.connects) << c.assignmentsVisible << c.approveVisible;
        // Showing the form may run its first-showing connect; dialogs.shown is cleared afterwards
        // so that only close is measured.
        form.show();
        QCoreApplication::processEvents();
        dialogs.shown.clear();
        // close() returns false in every case: either a review window is brought forward, or the
        // user answers No.
        EXPECT_FALSE(form.close());
        EXPECT_EQ(messages.shown.size(), c.connects ? 1 : 0) << "the question is asked only without a review window";
    }
}

// --- Enabling ------------------------------------------------------------------

// Expected answers of the rules, in the order of the command set.
struct Enabling
{
    // Text printed with each failure to name the case being checked.
    const char *situation;
    // One expected rule answer per command, in kCommands order.
    QList<bool> rules;
};

// The same order as the column headings of the expectation rows below.
const char *const kCommands[] = {"cmdConnect", "cmdFilter", "cmdRefresh", "cmdCreateProject", "cmdRenameProject",
                                 "cmdDeleteProject", "cmdInsNode", "cmdEditNode", "cmdDelNode", "cmdAttach",
                                 "cmdDetach", "cmdNotes", "cmdTypes", "cmdPeople", "cmdSettings", "cmdAssigments",
                                 "cmdApprove", "cmdReports"};

class EnablingTest : public MainFormTest
{
protected:
    // Runs the rule pass, then checks each command's rule and its enabled state. e.rules must hold
    // one entry for each command in kCommands.
    void expect(const Enabling &e)
    {
        form.UpdateActions();
        for (int i = 0; i < int(std::size(kCommands)); ++i) {
            QAction *a = action(kCommands[i]);
            EXPECT_EQ(form.actsMain->ruleHolds(a), e.rules[i]) << e.situation << ": rule of " << kCommands[i];
            // A command runs only with its rule and a window to carry it out.
            EXPECT_EQ(a->isEnabled(), e.rules[i] && form.actsMain->hasHandler(a)) << e.situation << ": " << kCommands[i];
        }
    }
};

TEST_F(EnablingTest, WhileDisconnectedOnlyConnectAndSettings)
{
    //                         Con  Fil  Ref  CrP  RnP  DlP  Ins  Edt  Del  Att  Det  Not  Typ  Ppl  Set  Asg  App  Rep
    expect({"at start", {true, false, false, false, false, false, false, false, false, false, false, false, false, false, true, false, false, false}});
    // While disconnected, focusing the tree changes no rule.
    form.Tree->setFocus();
    expect({"tree focused", {true, false, false, false, false, false, false, false, false, false, false, false, false, false, true, false, false, false}});
    EXPECT_TRUE(action("cmdConnect")->isEnabled());
    EXPECT_TRUE(action("cmdSettings")->isEnabled());
}

TEST_F(EnablingTest, AManagerMayUseEveryCommandOfTheProject)
{
    // In a database without projects anyone may create the first: a manager.
    connectAs("anna");
    ASSERT_TRUE(dm.IsManager());
    // With the combo focused, the tree commands (Ins, Edt, Del, Att, Det, Not) do not hold.
    form.cmbProjects->setFocus();
    //                         Con  Fil  Ref  CrP  RnP  DlP  Ins  Edt  Del  Att  Det  Not  Typ  Ppl  Set  Asg  App  Rep
    expect({"manager", {true, true, true, true, true, true, false, false, false, false, false, false, true, true, true, true, true, true}});
    form.Tree->setFocus();
    // A disabled widget cannot take focus, so this focus call moves nothing and the answers match
    // the combo case.
    expect({"manager, tree disabled before a project is chosen", {true, true, true, true, true, true, false, false, false, false, false, false, true, true, true, true, true, true}});
    form.Tree->setEnabled(true);
    form.Tree->setFocus();
    // In a focused tree with no current item, only Insert is added.
    expect({"manager in the tree", {true, true, true, true, true, true, true, false, false, false, false, false, true, true, true, true, true, true}});

    // A selected group, then a selected task.
    auto *group = new QTreeWidgetItem(form.Tree, {"Group"});
    auto *part = new QTreeWidgetItem(group, {"Part"});
    auto *task = new QTreeWidgetItem(part, {"Task"});
    form.Tree->setCurrentItem(group);
    // On a group, Edit and Delete hold too. On a task, Attach and Notes hold as well.
    expect({"manager on a group", {true, true, true, true, true, true, true, true, true, false, false, false, true, true, true, true, true, true}});
    form.Tree->setCurrentItem(task);
    expect({"manager on a task", {true, true, true, true, true, true, true, true, true, true, false, true, true, true, true, true, true, true}});
    form.attachmentSelected = [] { return true; };
    form.timesheetEditing = [] { return true; };
    // A selected attachment enables Detach. Editing the timesheet turns off Types and People.
    expect({"attachment selected, timesheet edited", {true, true, true, true, true, true, true, true, true, true, true, true, false, false, true, true, true, true}});
}

TEST_F(EnablingTest, AMemberWhoManagesNothingMayOnlyBrowse)
{
    db.exec("insert into PERSONS (PRN_NAME) values ('ANNA')");
    db.exec("insert into PERSONS (PRN_NAME) values ('BOB')");
    db.exec("insert into PROJECTS (PRJ_NAME) values ('Apollo')");
    db.exec("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) select PRJ_ID, PRN_ID from PROJECTS, PERSONS where PRN_NAME = 'BOB'");
    connectAs("anna");
    ASSERT_FALSE(dm.IsManager());
    auto *group = new QTreeWidgetItem(form.Tree, {"Group"});
    // The Part level is created inline, so the task sits two levels below the group.
    auto *task = new QTreeWidgetItem(new QTreeWidgetItem(group, {"Part"}), {"Task"});
    form.Tree->setEnabled(true);
    form.Tree->setFocus();
    form.Tree->setCurrentItem(task);
    // Even with a task and an attachment chosen, a member gets no project-changing commands;
    // Assignments and Settings remain.
    form.attachmentSelected = [] { return true; };
    //                         Con  Fil  Ref  CrP  RnP  DlP  Ins  Edt  Del  Att  Det  Not  Typ  Ppl  Set  Asg  App  Rep
    expect({"member", {true, true, true, false, false, false, false, false, false, false, false, false, false, false, true, true, false, false}});
}

TEST_F(EnablingTest, AManagersRightsDoNotPassToTheNextLogin)
{
    db.exec("insert into PERSONS (PRN_NAME) values ('ANNA')");
    db.exec("insert into PERSONS (PRN_NAME) values ('BOB')");
    db.exec("insert into PROJECTS (PRJ_NAME) values ('Apollo')");
    db.exec("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) select PRJ_ID, PRN_ID from PROJECTS, PERSONS where PRN_NAME = 'ANNA'");
    connectAs("anna");
    // Opening her project's groups makes ANNA a manager, because she is listed in MANAGERS for it.
    ASSERT_TRUE(dm.OpenGroups(db.value("select PRJ_ID from PROJECTS").toInt())); // ANNA chooses her project
    ASSERT_TRUE(dm.IsManager());

    // BOB is listed in no MANAGERS row, so ANNA's manager state must not survive the new login.
    connectAs("bob");
    form.UpdateActions();
    for (const char *name : {"cmdApprove", "cmdReports"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
}

TEST_F(MainFormTest, TheWaitCursorShowsWhileConnectingOnly)
{
    // Records the override cursor in effect whenever a message is shown.
    CursorAtMessage seen;
    storeConnections({"Nowhere=Provider=SQLite;Data Source=" + db.folder() + "/missing/none.db"});
    dialogs.steps << login("anna", "Nowhere") << [](QDialog &dialog) {
        // The wait cursor must be removed before the refused login dialog reappears.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the login dialog comes back with the arrow";
        return cancel()(dialog);
    };
    form.cmdConnectExecute();
    // Exactly one message, the connection error, and it was shown under the wait cursor.
    EXPECT_EQ(seen.cursors, QList<Qt::CursorShape>({Qt::WaitCursor})) << "the refusal arrives while connecting";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(EnablingTest, RulesAreAskedWhenIdleAndAgainBeforeTheCommandRuns)
{
    storeConnections({"Team=" + db.connectionString()});
    dialogs.steps << login("anna", "Team");
    form.show();
    QCoreApplication::processEvents(); // the first showing logs in
    ASSERT_TRUE(dm.IsConnected());
    int runs = 0;
    // As the tree's own issue will: the command gets its handler.
    form.actsMain->setHandler(form.cmdInsNode, [&] { ++runs; });
    form.Tree->setEnabled(true);
    form.cmbProjects->setFocus();
    // Processing events lets the idle pass run the rules; with the combo focused, Insert does not
    // hold.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.cmdInsNode->isEnabled());

    form.Tree->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.cmdInsNode->isEnabled()) << "asked again when the program fell idle";

    // The rule stops holding, and the command is run before the next idle moment.
    form.cmbProjects->setFocus();
    // No events run between the focus change and the trigger, so the action is still enabled here.
    // The rule, asked again before running, refuses and disables the action.
    form.cmdInsNode->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(form.cmdInsNode->isEnabled());

    form.Tree->setFocus();
    // Calling UpdateActions directly re-enables the action without waiting for idle, so this
    // trigger runs the handler.
    form.UpdateActions();
    form.cmdInsNode->trigger();
    EXPECT_EQ(runs, 1);
}

// --- Closing and the window layout ---------------------------------------------

TEST_F(MainFormTest, ClosingAsksAndWritesTheLayoutWhichTheNextWindowRestores)
{
    form.show();
    QCoreApplication::processEvents(); // the login is cancelled: nothing scripted
    form.move(40, 30);
    form.resize(700, 420);
    // The split sets the tree panel's width; it is read back after layout, because the panel's
    // final width can differ from 210.
    form.spltHorMain->setSizes({210, 487});
    QCoreApplication::processEvents();
    const int treeWidth = form.pnlLeft->width();

    // Answers the close question with No.
    messages.answers << false;
    EXPECT_FALSE(form.close());
    EXPECT_EQ(messages.last(), "Logout from database and exit?");
    EXPECT_EQ(messages.shown.back().kind, "question");
    EXPECT_EQ(messages.shown.back().title, "Velmora - Management Console 1.0");
    int l, t, w, h, tw;
    EXPECT_FALSE(ReadWindowLayout(l, t, w, h, tw)) << "No writes nothing";

    messages.answers << true;
    EXPECT_TRUE(form.close());
    ASSERT_TRUE(ReadWindowLayout(l, t, w, h, tw));
    // The position is compared with what the form reports, not with the requested 40, 30; the size
    // must match exactly.
    EXPECT_EQ(QRect(l, t, w, h), QRect(form.x(), form.y(), 700, 420));
    EXPECT_EQ(tw, treeWidth);

    // A new window reads the stored layout and restores position, size and tree width.
    TfrmMain next;
    next.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(next.pos(), QPoint(l, t));
    EXPECT_EQ(next.size(), QSize(700, 420));
    EXPECT_EQ(next.pnlLeft->width(), treeWidth);
}

TEST_F(MainFormTest, ARestoredLayoutLargerThanTheScreenIsFittedToIt)
{
    const QRect area = form.screen()->availableGeometry();
    const struct
    {
        const char *situation;
        QRect stored;
    } cases[] = {
        {"bigger than the screen", QRect(area.left() + 50, area.top() + 40, area.width() + 600, area.height() + 400)},
        {"off to the bottom right", QRect(area.right() - 100, area.bottom() - 50, 700, 420)},
        {"off to the top left", QRect(area.left() - 3000, area.top() - 2000, 700, 420)},
    };
    for (const auto &c : cases) {
        // The tree width 200 completes the five values; each case overwrites the stored layout.
        ASSERT_TRUE(WriteWindowLayout(c.stored.left(), c.stored.top(), c.stored.width(), c.stored.height(), 200));
        TfrmMain next;
        next.show();
        QCoreApplication::processEvents();
        // The outer frame must lie inside the screen's available area.
        EXPECT_TRUE(area.contains(next.frameGeometry())) << c.situation;
        // The status bar is translated into screen coordinates, so it must be visible and not cut
        // off at the bottom.
        EXPECT_TRUE(area.contains(next.statusBar()->geometry().translated(next.geometry().topLeft()))) << c.situation;
        // Only the first case is wider than the screen. In the other cases the window is moved but
        // keeps its stored 700×420.
        if (c.stored.width() <= area.width()) {
            EXPECT_EQ(next.size(), c.stored.size()) << c.situation << ": a size that fits is kept";
        }
        next.hide();
    }
}

TEST_F(MainFormTest, AnIncompleteStoredLayoutLeavesTheDesignedOne)
{
    {
        // The block ends before the window is made, so the store is written when it is destroyed,
        // before TfrmMain reads it.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Brantle", "Velmora");
        store.setValue("1.0/Main left", "10");
        store.setValue("1.0/Main top", "10");
        store.setValue("1.0/Main width", "900");
        store.setValue("1.0/Main height", "700");
    }
    TfrmMain next;
    // Only four of the five layout values exist, so none is applied and the designed size stays.
    EXPECT_EQ(next.size(), form.size());
    EXPECT_NE(next.width(), 900);
}

// --- Help and About ------------------------------------------------------------

TEST_F(MainFormTest, F1OpensTheHelpOfTheFocusedControlOrItsWindow)
{
    form.show();
    QCoreApplication::processEvents();
    // Key events go to the active window, so the form is made active before F1 is pressed.
    QApplication::setActiveWindow(&form);
    form.Tree->setEnabled(true);
    const struct
    {
        QWidget *focus;
        int context;
    } cases[] = {{form.Tree, 70}, {form.grdTimesheet, 130}, {form.cmbProjects, 10}};
    for (const auto &c : cases) {
        help.contexts.clear();
        c.focus->setFocus();
        QTest::keyClick(c.focus, Qt::Key_F1);
        EXPECT_EQ(help.contexts, QList<int>({c.context})) << c.focus->objectName().toStdString();
    }
    help.contexts.clear();
    form.findChild<QToolButton *>("btnHelp")->click();
    // The Help button opens the window's context, not the focused control's.
    EXPECT_EQ(help.contexts, QList<int>({10}));
}

TEST_F(MainFormTest, TheLoginAndSettingsDialogsHaveTheirOwnHelp)
{
    storeConnections({"Team=" + db.connectionString()});
    // Shows the dialog, presses F1 in its connection combo and rejects it, so each command ends
    // without further effect.
    auto pressF1 = [&](QDialog &dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QWidget *focus = dialog.findChild<QComboBox *>("cmbConnects");
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        dialog.hide();
        return QDialog::Rejected;
    };
    dialogs.steps << pressF1;
    form.cmdSettingsExecute();
    dialogs.steps << pressF1;
    form.cmdConnectExecute();
    // Contexts arrive in call order: settings gives 50, login 60.
    EXPECT_EQ(help.contexts, QList<int>({50, 60}));
}

TEST_F(MainFormTest, TheAboutButtonShowsTheAboutBox)
{
    dialogs.steps << [](QDialog &about) {
        EXPECT_EQ(about.objectName(), "frmAbout");
        EXPECT_EQ(about.windowTitle(), "About Velmora");
        EXPECT_FALSE(about.findChild<QPushButton *>("btnOk")->isHidden());
        about.findChild<QPushButton *>("btnOk")->click();
        return about.result();
    };
    form.findChild<QToolButton *>("btnAbout")->click();
    EXPECT_EQ(dialogs.shown, QStringList({"frmAbout"}));
}

TEST_F(MainFormTest, ConfirmedSettingsChangeTheTreeColouring)
{
    EXPECT_FALSE(form.ColorTasks);
    // Toggles the colouring box; the returned result is ignored by both callers.
    auto tick = [](QDialog &settings) {
        settings.findChild<QCheckBox *>("chkColoring")->click();
        return settings.result();
    };
    dialogs.steps << [&](QDialog &settings) {
        tick(settings);
        return cancel()(settings);
    };
    form.cmdSettingsExecute();
    // Cancelling discards the ticked box.
    EXPECT_FALSE(form.ColorTasks) << "cancelled";
    dialogs.steps << [&](QDialog &settings) {
        tick(settings);
        settings.findChild<QPushButton *>("btnOk")->click();
        return settings.result();
    };
    form.cmdSettingsExecute();
    EXPECT_TRUE(form.ColorTasks);
    // OK both changes the form and stores the setting.
    EXPECT_TRUE(ReadColorTasks());
    TfrmMain next;
    EXPECT_TRUE(next.ColorTasks) << "read when the window is made";
}

} // namespace
