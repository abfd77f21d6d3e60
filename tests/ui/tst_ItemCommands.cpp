/*
 * Exercises the main form's tree commands, once per database engine. It covers inserting groups,
 * parts and tasks from each kind of selection, in-place renaming and its refusals, deleting
 * guarded by timesheet bookings, the project commands run through the name dialog, and which tree
 * popup items are enabled. Each test builds rows with the TreeTest helpers, chooses the project,
 * selects nodes, fires a command, then compares the tree with the database through count and value
 * queries. The fixture scripts the user's side: dialogs.steps answers dialogs, messages.answers
 * answers questions in order, and messages.shown records every box with its kind, title and text.
 */
#include "TreeFixture.h"

#include "ui/main/ActionList.h"
#include "ui/main/HelpContext.h"
#include "ui/main/RenameForm.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

namespace {

class ItemCommandsTest : public TreeTest
{
protected:
    // A project with a group that has a part with a task, and an empty group
    // with an empty part next to it.
    struct Shape
    {
        // Row ids of the shape. emptyPart sits under a third group of its own.
        int project, full, fullPart, task, empty, emptyPart;
    };
    // Bare is left as a group without parts, so its empty part goes under a separate group,
    // Holder.
    Shape shape()
    {
        Shape s;
        s.project = project("Atlas");
        s.full = group(s.project, "Full");
        s.fullPart = part(s.full, "Has tasks");
        s.task = task(s.fullPart, "Only task");
        s.empty = group(s.project, "Bare");
        s.emptyPart = part(group(s.project, "Holder"), "No tasks");
        return s;
    }
    // Name-dialog steps: type a text, then press OK (if it can be pressed).
    static ScriptedDialogs::Step typeName(const QString &text, QStringList *seen = nullptr)
    {
        // Captures by value because the step runs later, when the dialog opens, after the caller's
        // arguments are gone.
        return [=](QDialog &dialog) {
            auto *ed = dialog.findChild<QLineEdit *>("edName");
            // Records the title, the label and the field's text as it was before typing over it.
            if (seen)
                *seen << dialog.windowTitle() << dialog.findChild<QLabel *>("laName")->text() << ed->text();
            // Selecting all first makes the typed text replace what the field held.
            ed->selectAll();
            QTest::keyClicks(ed, text);
            dialog.findChild<QPushButton *>("btnOk")->click();
            return dialog.result();
        };
    }
    // Escape abandons any open in-place editor, and processEvents lets the tree finish closing it
    // before the next check.
    void closeEditor()
    {
        if (QLineEdit *ed = inPlaceEditor())
            QTest::keyClick(ed, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    QStringList texts() const { return messages.texts(); }
};

TEST_P(ItemCommandsTest, InsertItemFollowsTheTableRowByRow)
{
    const Shape s = shape();
    choose(s.project);
    // Names for the shape's nodes. They are resolved inside the loop, because each refresh
    // rebuilds the tree items.
    enum Sel { None, FullGroup, EmptyGroup, FullPart, EmptyPart, Task };
    const struct
    {
        const char *what;
        Sel selected;
        // The form member holding the action the command is given, which decides what gets
        // inserted.
        QAction *TfrmMain::*trigger;
        int kind;        // of the new node
        Sel parentNode;  // None: the top level
    } rows[] = {
        {"nothing selected", None, &TfrmMain::cmdInsNode, ProjectTree::Group, None},
        {"nothing selected, popup", None, &TfrmMain::cmdNewGroup, ProjectTree::Group, None},
        {"group, New Group", FullGroup, &TfrmMain::cmdNewGroup, ProjectTree::Group, None},
        {"group, New Part", FullGroup, &TfrmMain::cmdNewPart, ProjectTree::Part, FullGroup},
        {"group with parts, Insert", FullGroup, &TfrmMain::cmdInsNode, ProjectTree::Group, None},
        {"group without parts, Insert", EmptyGroup, &TfrmMain::cmdInsNode, ProjectTree::Part, EmptyGroup},
        {"part, New Part", FullPart, &TfrmMain::cmdNewPart, ProjectTree::Part, FullGroup},
        {"part, New Task", FullPart, &TfrmMain::cmdNewTask, ProjectTree::Task, FullPart},
        {"part with tasks, Insert", FullPart, &TfrmMain::cmdInsNode, ProjectTree::Part, FullGroup},
        {"part without tasks, Insert", EmptyPart, &TfrmMain::cmdInsNode, ProjectTree::Task, EmptyPart},
        {"task, New Task", Task, &TfrmMain::cmdNewTask, ProjectTree::Task, FullPart},
        {"task, Insert", Task, &TfrmMain::cmdInsNode, ProjectTree::Task, FullPart},
    };
    // The new node's kind indexes defaults, tables and names, so Group, Part and Task must be 0, 1
    // and 2 in that order.
    const char *const defaults[] = {"New Group", "New Part", "New Task"};
    // Per kind: the table, its id column, and the column holding the owner's id.
    const char *const tables[][3] = {{"GROUPS", "GRP_ID", "GRP_PROJECTID"},
                                     {"PARTS", "PRT_ID", "PRT_GROUPID"},
                                     {"TASKS", "TSK_ID", "TSK_PARTID"}};
    const char *const names[] = {"GRP_NAME", "PRT_NAME", "TSK_DESC"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from the same shape: the empty group and part stay empty.
        form->cmdRefreshExecute();
        // Maps a selection name to the current item, or nullptr for None, which stands for the top
        // level.
        const auto nodeOf = [&](Sel sel) -> QTreeWidgetItem * {
            switch (sel) {
            case FullGroup: return node(ProjectTree::Group, s.full);
            case EmptyGroup: return node(ProjectTree::Group, s.empty);
            case FullPart: return node(ProjectTree::Part, s.fullPart);
            case EmptyPart: return node(ProjectTree::Part, s.emptyPart);
            case Task: return node(ProjectTree::Task, s.task);
            default: return nullptr;
            }
        };
        // The selected node is what the command inserts relative to; with None, the current item
        // is cleared so the tree has nothing selected.
        if (row.selected != None)
            tree()->showAndSelect(nodeOf(row.selected));
        else
            tree()->setCurrentItem(nullptr);
        QTreeWidgetItem *parent = nodeOf(row.parentNode);
        // Counted before the insert, so the new node's index among its siblings equals this count.
        const int siblings = parent ? parent->childCount() : tree()->topLevelItemCount();

        form->cmdInsNodeExecute(form.get()->*row.trigger);
        QTreeWidgetItem *added = tree()->selectedNode();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(ProjectTree::kindOf(added), row.kind);
        EXPECT_EQ(added->parent(), parent);
        EXPECT_EQ(parent ? parent->childCount() : tree()->topLevelItemCount(), siblings + 1);
        EXPECT_EQ(parent ? parent->child(siblings) : tree()->topLevelItem(siblings), added) << "last among its siblings";
        EXPECT_EQ(added->text(0), defaults[row.kind]);
        EXPECT_NE(inPlaceEditor(), nullptr) << "editing starts at once";
        const int id = ProjectTree::idOf(added);
        ASSERT_GT(id, 0) << "stored at once";
        const char *const *t = tables[row.kind];
        // A top-level group's owner is the project itself.
        const int owner = parent ? ProjectTree::idOf(parent) : s.project;
        EXPECT_EQ(count(QString("select count(*) from %1 where %2 = :I and %3 = :O").arg(t[0], t[1], t[2]), {id, owner}), 1);
        closeEditor();
        EXPECT_EQ(value(QString("select %1 from %2 where %3 = :I").arg(names[row.kind], t[0], t[1]), {id}).toString().trimmed(),
                  defaults[row.kind])
            << "Escape keeps the default name";
    }
    // No row may have raised a message box; any texts are printed if one did.
    EXPECT_TRUE(messages.shown.isEmpty()) << texts().join('\n').toStdString();
}

TEST_P(ItemCommandsTest, AnInsertedTaskIsIssuedTodayByTheUserAndDrawnLate)
{
    const Shape s = shape();
    choose(s.project);
    tree()->showAndSelect(node(ProjectTree::Part, s.fullPart));
    // New Task with a part selected adds a task under that part.
    form->cmdInsNodeExecute(form->cmdNewTask);
    typeAndConfirm("Paint the hull");
    QTreeWidgetItem *added = tree()->selectedNode();
    const int id = ProjectTree::idOf(added);
    EXPECT_EQ(added->text(0), "Paint the hull");
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :I", {id}).toString(), "Paint the hull");
    // me is the person id the fixture works as; the new task is issued by that person.
    EXPECT_EQ(value("select TSK_ISSUEDPERSONID from TASKS where TSK_ID = :I", {id}).toInt(), me);
    const TaskFacts facts = ProjectTree::factsOf(added);
    EXPECT_FALSE(facts.assigned);
    EXPECT_TRUE(facts.overdueAt(QDateTime::currentDateTime())) << "due today, from the day's first moment";
}

TEST_P(ItemCommandsTest, InPlaceRenamingStoresOrRestoresTheOldText)
{
    const Shape s = shape();
    choose(s.project);
    const struct
    {
        int kind, id;
        const char *table, *idCol, *nameCol;
        // Longest name each kind accepts; one character more is refused.
        int width;
    } items[] = {
        {ProjectTree::Group, s.full, "GROUPS", "GRP_ID", "GRP_NAME", 30},
        {ProjectTree::Part, s.fullPart, "PARTS", "PRT_ID", "PRT_NAME", 80},
        {ProjectTree::Task, s.task, "TASKS", "TSK_ID", "TSK_DESC", 250},
    };
    // Quotes, a percent sign, a literal %1 and :ID show that the name is stored as given, not
    // spliced into the SQL text or substituted by QString::arg.
    const QString odd = "O'Brien \"50%\" %1 :ID";
    for (const auto &it : items) {
        SCOPED_TRACE(it.table);
        QTreeWidgetItem *n = node(it.kind, it.id);
        ASSERT_NE(n, nullptr);
        tree()->showAndSelect(n);
        const auto stored = [&] {
            return value(QString("select %1 from %2 where %3 = :I").arg(it.nameCol, it.table, it.idCol), {it.id}).toString().trimmed();
        };

        tree()->editItem(n);
        typeAndConfirm(odd);
        EXPECT_EQ(n->text(0), odd);
        EXPECT_EQ(stored(), odd);

        // Refused: too long, or blank. The node keeps what is stored.
        for (const QString &bad : {QString(it.width + 1, 'x'), QString("   ")}) {
            // Cleared before each refusal, so exactly one message per bad name is counted.
            messages.clear();
            tree()->editItem(n);
            typeAndConfirm(bad);
            EXPECT_EQ(n->text(0), odd);
            EXPECT_EQ(stored(), odd);
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, "warning");
        }
        // Escape stores nothing.
        tree()->editItem(n);
        QTest::keyClicks(inPlaceEditor(), "abandoned");
        closeEditor();
        EXPECT_EQ(n->text(0), odd);
    }
    // Only the last refusal remains after the loop: the blank name of the task, since the Escape
    // edit adds no box.
    EXPECT_EQ(messages.texts(), QStringList({"A name cannot be blank!"}));
}

TEST_P(ItemCommandsTest, ACreationRefusedWhileTheDatabaseIsGoneKeepsIdentifierZeroAndIsTriedAgain)
{
    const Shape s = shape();
    choose(s.project);
    tree()->showAndSelect(node(ProjectTree::Group, s.full));
    const int groupsBefore = count("select count(*) from GROUPS");

    // With the connection closed, the store fails but the node is still added.
    dm.connection()->close();
    form->cmdInsNodeExecute(form->cmdNewGroup);
    QTreeWidgetItem *added = tree()->selectedNode();
    ASSERT_NE(added, nullptr);
    // Id 0 marks a node whose row was never stored.
    EXPECT_EQ(ProjectTree::idOf(added), 0);
    EXPECT_EQ(added->text(0), "New Group");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_FALSE(messages.shown[0].text.isEmpty());

    // Renaming while the database is gone restores the old text too.
    closeEditor();
    messages.clear();
    QTreeWidgetItem *stored = node(ProjectTree::Group, s.full);
    tree()->showAndSelect(stored);
    tree()->editItem(stored);
    typeAndConfirm("Renamed offline");
    EXPECT_EQ(stored->text(0), "Full");
    EXPECT_EQ(messages.shown.size(), 1);

    dm.connection()->open();
    // The failed insert left no row behind.
    EXPECT_EQ(count("select count(*) from GROUPS"), groupsBefore) << "nothing half-made";
    tree()->showAndSelect(added);
    tree()->editItem(added);
    // Confirming an edit of the unstored node is what stores it, now that the database is back.
    typeAndConfirm("Second try");
    EXPECT_GT(ProjectTree::idOf(added), 0) << "the next edit creates it";
    EXPECT_EQ(value("select GRP_NAME from GROUPS where GRP_ID = :I", {ProjectTree::idOf(added)}).toString().trimmed(),
              "Second try");

    // An unstored node is removed by Delete without a question.
    dm.connection()->close();
    form->cmdInsNodeExecute(form->cmdNewGroup);
    closeEditor();
    QTreeWidgetItem *again = tree()->selectedNode();
    ASSERT_EQ(ProjectTree::idOf(again), 0);
    messages.clear();
    const int top = tree()->topLevelItemCount();
    // An unstored node has no row whose bookings could be checked, so Delete removes it without
    // asking.
    form->cmdDelNodeExecute();
    EXPECT_EQ(tree()->topLevelItemCount(), top - 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    // Reopened so that whatever follows the test finds the database connected.
    dm.connection()->open();
}

TEST_P(ItemCommandsTest, DeletingAsksOrRefusesByTimesheetEntriesAndTakesEverythingBelow)
{
    const struct
    {
        int kind;
        const char *refusal, *question;
    } kinds[] = {
        {ProjectTree::Group, "Selected group has timesheet information and cannot be deleted!",
         "Delete the group \"%1\" with all its details?"},
        {ProjectTree::Part, "Selected part has timesheet information and cannot be deleted!",
         "Delete the part \"%1\" with all its details?"},
        {ProjectTree::Task, "Selected task has timesheet information and cannot be deleted!",
         "Delete the task \"%1\" with its attachmants?"},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        const int prj = project(QString("P%1").arg(k.kind));
        // The literal %1 and % in the name catch a question built by applying arg to the node's
        // text a second time.
        const int g = group(prj, "Group \"%1\" 100%"), p = part(g, "Part"), t = task(p, "Task");
        // An attachment on the task shows that deleting any kind above it takes the attachment
        // along.
        insert("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:T, 'a.txt', :B)", {t, QByteArray("abc")},
               "ATM_ID");
        // A second branch whose task is booked; the refusals are tried on it.
        const int booked = task(part(group(prj, "Booked"), "Booked part"), "Booked task");
        book(booked);
        choose(prj);
        const int ids[] = {g, p, t};
        // The booked branch's group, part and task ids, in kind order to match ids.
        const int bookedIds[] = {ProjectTree::idOf(node(ProjectTree::Task, booked)->parent()->parent()),
                                 ProjectTree::idOf(node(ProjectTree::Task, booked)->parent()), booked};

        // With bookings below: refused, nothing asked.
        messages.clear();
        tree()->showAndSelect(node(k.kind, bookedIds[k.kind]));
        form->cmdDelNodeExecute();
        EXPECT_EQ(messages.texts(), QStringList({k.refusal}));
        EXPECT_EQ(messages.shown[0].kind, "warning");
        EXPECT_EQ(messages.shown[0].title, form->windowTitle());
        EXPECT_NE(node(k.kind, bookedIds[k.kind]), nullptr);

        // Without: asked with the node's text; No keeps it.
        QTreeWidgetItem *n = node(k.kind, ids[k.kind]);
        tree()->showAndSelect(n);
        messages.clear();
        // Answers are consumed in order, and false stands for No.
        messages.answers = {false};
        form->cmdDelNodeExecute();
        EXPECT_EQ(messages.texts(), QStringList({QString::fromLatin1(k.question).arg(n->text(0))}));
        EXPECT_EQ(messages.shown[0].kind, "question");
        EXPECT_EQ(node(k.kind, ids[k.kind]), n);

        messages.answers = {true};
        form->cmdDelNodeExecute();
        EXPECT_EQ(node(k.kind, ids[k.kind]), nullptr);
        // Whichever kind is deleted, the task and its attachment go with it.
        EXPECT_EQ(count("select count(*) from ATTACHMENTS"), 0);
        EXPECT_EQ(count("select count(*) from TASKS where TSK_ID = :T", {t}), 0);
        // The part goes when the group or the part is deleted, which relies on Group and Part
        // ordering before Task.
        EXPECT_EQ(count("select count(*) from PARTS where PRT_ID = :P", {p}), k.kind <= ProjectTree::Part ? 0 : 1);
        EXPECT_EQ(count("select count(*) from GROUPS where GRP_ID = :G", {g}), k.kind == ProjectTree::Group ? 0 : 1);
        // The booked branch was never deleted, so its single hours row remains.
        EXPECT_EQ(count("select count(*) from HOURS"), 1);
        // Cleared so that the next kind's booked task holds the only booking.
        sql().execute("delete from HOURS");
    }
}

TEST_P(ItemCommandsTest, DeletingWhatAnotherConsoleDeletedSaysSoAndDropsTheNode)
{
    const Shape s = shape();
    choose(s.project);
    // The row is deleted behind the tree's back, as another console would do it.
    sql().execute("delete from TASKS where TSK_ID = :T", {s.task});
    tree()->showAndSelect(node(ProjectTree::Task, s.task));
    messages.answers = {true};
    form->cmdDelNodeExecute();
    EXPECT_EQ(node(ProjectTree::Task, s.task), nullptr);
    // The first box is the delete question, answered yes; the second reports that the row was
    // already gone.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].kind, "warning");
    EXPECT_EQ(messages.shown[1].text, "This task no longer exists: another user has deleted it.");

    // Renaming it instead keeps the old text and says why.
    sql().execute("delete from PARTS where PRT_ID = :P", {s.emptyPart});
    QTreeWidgetItem *gone = node(ProjectTree::Part, s.emptyPart);
    tree()->showAndSelect(gone);
    messages.clear();
    tree()->editItem(gone);
    typeAndConfirm("Renamed");
    EXPECT_EQ(gone->text(0), "No tasks");
    EXPECT_EQ(messages.texts(), QStringList({"This part no longer exists: another user has deleted it."}));
}

TEST_P(ItemCommandsTest, ProjectsAreCreatedRenamedAndDeletedThroughTheNameDialog)
{
    const int old = project("Old");
    // Loads the project list so that Old is in the combo.
    form->LoadProjects();
    QStringList seen;
    // A blank name is refused and the dialog comes back with the text kept.
    dialogs.steps << typeName("   ", &seen) << [&](QDialog &dialog) {
        seen << dialog.findChild<QLineEdit *>("edName")->text();
        return typeName("Nova  ")(dialog);
    };
    form->cmdCreateProjectExecute();
    // The first showing gives title, label and an empty field; the second still holds the three
    // blanks.
    EXPECT_EQ(seen, QStringList({"Create new project", "Name:", "", "   "}));
    EXPECT_EQ(messages.texts(), QStringList({"A name cannot be blank!"}));
    // The project is stored with its trailing blanks, while the combo shows it trimmed.
    const int nova = value("select PRJ_ID from PROJECTS where PRJ_NAME = 'Nova  '").toInt();
    ASSERT_GT(nova, 0);
    EXPECT_EQ(form->cmbProjects->currentText(), "Nova") << "listed without trailing blanks";
    EXPECT_EQ(form->cmbProjects->count(), 2);
    EXPECT_EQ(form->CurrentProjectID, nova);
    EXPECT_TRUE(tree()->isEnabled());
    // The creator becomes a manager of the new project.
    EXPECT_EQ(count("select count(*) from MANAGERS where PM_PROJECTID = :P and PM_PERSONID = :M", {nova, me}), 1);

    // The same name again is a second entry, selected.
    dialogs.steps << typeName("Nova");
    form->cmdCreateProjectExecute();
    EXPECT_EQ(form->cmbProjects->count(), 3);
    // The duplicate is appended at index 2 and becomes the current entry.
    EXPECT_EQ(form->cmbProjects->currentIndex(), 2);

    // Rename: the label shows the current name, trailing blanks are kept.
    choose(old);
    seen.clear();
    dialogs.steps << typeName("Older & wiser  ", &seen);
    form->cmdRenameProjectExecute();
    // On rename, the label shows the current name and the field starts with it.
    EXPECT_EQ(seen, QStringList({"Rename a project", "Old", "Old"}));
    EXPECT_EQ(form->cmbProjects->currentText(), "Older & wiser  ");
    EXPECT_EQ(form->cmbProjects->currentData().toInt(), old);
    EXPECT_EQ(value("select PRJ_NAME from PROJECTS where PRJ_ID = :P", {old}).toString(), "Older & wiser  ");

    // Cancel changes nothing.
    form->cmdRenameProjectExecute();
    EXPECT_EQ(form->cmbProjects->currentText(), "Older & wiser  ");

    // Delete: refused with bookings, asked otherwise; afterwards nothing is selected.
    book(task(part(group(old, "G"), "P"), "T"));
    form->cmdRefreshExecute();
    messages.clear();
    form->cmdDeleteProjectExecute();
    // The refusal quotes the stored name, trailing blanks included.
    EXPECT_EQ(messages.texts(),
              QStringList({"The project \"Older & wiser  \" has timesheet information and cannot be deleted!"}));
    choose(nova);
    messages.clear();
    messages.answers = {true};
    form->cmdDeleteProjectExecute();
    // The question uses the name as the combo lists it, without the stored blanks.
    EXPECT_EQ(messages.texts(), QStringList({"Delete the project \"Nova\" with all its details?"}));
    EXPECT_EQ(form->cmbProjects->count(), 2);
    EXPECT_EQ(form->cmbProjects->currentIndex(), -1);
    EXPECT_EQ(form->CurrentProjectID, 0);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(tree()->isEnabled());
    EXPECT_EQ(count("select count(*) from PROJECTS where PRJ_ID = :P", {nova}), 0);
    form->cmdInsNodeExecute(form->cmdInsNode);
    EXPECT_EQ(tree()->topLevelItemCount(), 0) << "no group without a project";
}

TEST_P(ItemCommandsTest, NameDialogEnablesOkForAnyTextAndHasItsHelp)
{
    // Built with no title set by a command, the dialog shows its default one.
    TfrmRename dialog(form.get());
    EXPECT_EQ(dialog.windowTitle(), "Create new");
    EXPECT_EQ(dialog.laName->text(), "Name:");
    // OK stays disabled until the field holds at least one character.
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    QTest::keyClicks(dialog.edName, " ");
    EXPECT_TRUE(dialog.btnOk->isEnabled()) << "blanks count as text";
    dialog.edName->clear();
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    EXPECT_EQ(helpContextOf(dialog.edName), 70);
    // The tree shares context 70 with the name dialog, which the help tests map to tree.html.
    EXPECT_EQ(helpContextOf(tree()), 70);
    EXPECT_NE(dialog.findChild<QGroupBox *>(), nullptr);
}

TEST_P(ItemCommandsTest, PopupEnablesItsItemsByManagerAndSelection)
{
    const Shape s = shape();
    const int foreign = manage(project("Not mine"), person("BOB"));
    group(foreign, "G");
    choose(s.project);
    const struct
    {
        const char *what;
        QTreeWidgetItem *selected;
        const char *enabled; // D R G P T
    } cases[] = {
        {"nothing", nullptr, "..G.."},
        {"group", node(ProjectTree::Group, s.full), "DRGP."},
        {"part", node(ProjectTree::Part, s.fullPart), "DR.PT"},
        {"task", node(ProjectTree::Task, s.task), "DR..T"},
    };
    // One letter per popup item in menu order: the item's letter from DRGPT when enabled, a dot
    // otherwise. For example, a selected task gives DR..T. It relies on the five items the order
    // check confirms.
    auto states = [&] {
        QString out;
        const QList<QAction *> items = form->mnuTree->actions();
        for (int i = 0; i < items.size(); ++i)
            out += items[i]->isEnabled() ? QChar("DRGPT"[i]) : QChar('.');
        return out;
    };
    QStringList order;
    for (QAction *a : form->mnuTree->actions())
        order << a->objectName() + " " + a->text();
    EXPECT_EQ(order, QStringList({"cmdDelete &Delete", "cmdRename &Rename", "cmdNewGroup New &Group", "cmdNewPart New &Part",
                                  "cmdNewTask New &Task"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.selected)
            tree()->showAndSelect(c.selected);
        else
            tree()->setCurrentItem(nullptr);
        // mnuTreePopup sets the items' enabled states the way opening the popup would.
        form->mnuTreePopup();
        EXPECT_EQ(states(), c.enabled);
    }
    // This project is managed by another person, so no item may be enabled.
    choose(foreign);
    form->mnuTreePopup();
    EXPECT_EQ(states(), ".....") << "not a manager of this project";

    // Delete and Rename go through the commands, whose rules are asked again:
    // with the focus away from the tree they do nothing.
    choose(s.project);
    tree()->showAndSelect(node(ProjectTree::Task, s.task));
    form->cmbProjects->setFocus();
    form->mnuTreePopup();
    // A yes is queued so that a delete which did ask would go through; the empty message list
    // proves nothing asked.
    messages.answers = {true};
    form->cmdDelete->trigger();
    form->cmdRename->trigger();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(inPlaceEditor(), nullptr);
    EXPECT_NE(node(ProjectTree::Task, s.task), nullptr);
}

TEST_P(ItemCommandsTest, AManagerBuildsAProjectFromTheKeyboard)
{
    const int prj = project("Keys");
    // The first showing connects again.
    dialogs.steps << login();
    form->show();
    // Made active so that key presses reach the focused tree.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::qWait(20);
    ASSERT_TRUE(dm.IsConnected());
    choose(prj);
    tree()->setFocus();
    QCoreApplication::processEvents();
    // UpdateActions recomputes which commands are enabled, so each shortcut sees the current
    // selection; it is called again after each step.
    form->UpdateActions();

    auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to the focused widget, such as the in-place editor, falling back to the tree.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : tree();
        QTest::keyClick(target, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    };
    press(Qt::Key_Insert, Qt::ControlModifier); // a group, in editing
    QTest::keyClicks(inPlaceEditor(), "Hull");
    press(Qt::Key_Return);
    form->UpdateActions();
    press(Qt::Key_Insert, Qt::ControlModifier); // a group without parts: a part
    QTest::keyClicks(inPlaceEditor(), "Keel");
    press(Qt::Key_Return);
    form->UpdateActions();
    press(Qt::Key_Insert, Qt::ControlModifier); // a part without tasks: a task
    QTest::keyClicks(inPlaceEditor(), "Lay the keel");
    press(Qt::Key_Return);
    form->UpdateActions();
    // F2 starts editing only while the edit command is enabled.
    ASSERT_TRUE(form->cmdEditNode->isEnabled());
    press(Qt::Key_F2);
    ASSERT_NE(inPlaceEditor(), nullptr);
    inPlaceEditor()->selectAll();
    QTest::keyClicks(inPlaceEditor(), "Lay the keel straight");
    press(Qt::Key_Return);
    // Id marks like #12 are stripped, leaving each node's text indented two blanks per level.
    EXPECT_EQ(outline().join('|').remove(QRegularExpression("#\\d+")), "Hull|  Keel|    Lay the keel straight");
    EXPECT_EQ(count("select count(*) from TASKS where TSK_DESC = 'Lay the keel straight'"), 1);

    form->UpdateActions();
    messages.answers = {true};
    // Ctrl+Delete deletes the selected task once the queued yes answers the question.
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList({"Delete the task \"Lay the keel straight\" with its attachmants?"}));
    EXPECT_EQ(count("select count(*) from TASKS"), 0);
    form->hide();
}

// Runs every test above once for each engine the macro supplies.
VELMORA_INSTANTIATE_ENGINES(ItemCommandsTest);

} // namespace
