/*
 * Checks who may rename groups, parts, tasks and projects from the tree, and what happens to a
 * rename when another console has changed the same row. shape() builds one project with a group, a
 * part and a task, and kItems gives each node kind its table, id column and name column, so the
 * same checks run over all three node kinds. Stored names are read and overwritten with SQL built
 * from those columns, as another console would write them. The connection's statement count and
 * the recorded messages show what the tree wrote and what it said.
 */
#include "TreeFixture.h"

#include "ui/main/ActionList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStyleHints>

namespace {

// Who may rename in the tree, and renames that meet another console's.
class TreeRenamesTest : public TreeTest
{
protected:
    // Ids of one chain from a project down to a task assigned to the signed-in member.
    struct Shape
    {
        int project, group, part, task;
    };
    // Each call creates a new chain; one test passes a name with trailing blanks.
    Shape shape(const QString &projectName = "Atlas")
    {
        Shape s;
        s.project = project(projectName);
        s.group = group(s.project, "Hull");
        s.part = part(s.group, "Keel");
        s.task = task(s.part, "Lay the keel", {{}, me});
        return s;
    }
    struct Item
    {
        const char *what;
        int kind;
        const char *table, *idCol, *nameCol;
    };
    // Tasks keep their name in TSK_DESC.
    static constexpr Item kItems[] = {
        {"group", ProjectTree::Group, "GROUPS", "GRP_ID", "GRP_NAME"},
        {"part", ProjectTree::Part, "PARTS", "PRT_ID", "PRT_NAME"},
        {"task", ProjectTree::Task, "TASKS", "TSK_ID", "TSK_DESC"},
    };
    // Any kind other than a group or a part gives the task's id.
    static int idOf(const Shape &s, int kind) { return kind == ProjectTree::Group ? s.group : kind == ProjectTree::Part ? s.part : s.task; }
    QString stored(const Item &it, int id)
    {
        // Blanks around the stored name are trimmed before it is compared.
        return value(QString("select %1 from %2 where %3 = :I").arg(it.nameCol, it.table, it.idCol), {id}).toString().trimmed();
    }
    // Another console renames the row.
    void renameElsewhere(const Item &it, int id, const QString &name)
    {
        // The tree is not reloaded, so its node keeps showing the old text.
        sql().execute(QString("update %1 set %2 = :N where %3 = :I").arg(it.table, it.nameCol, it.idCol), {name, id});
    }
    void showForm()
    {
        dialogs.steps << login(); // the first showing connects again
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // A short wait lets the shown window settle before the connection is checked.
        QTest::qWait(20);
        ASSERT_TRUE(dm.IsConnected());
    }
    void closeEditor()
    {
        // Escape cancels any editor left open, so the next gesture starts without one.
        if (QLineEdit *ed = inPlaceEditor())
            QTest::keyClick(ed, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
};

TEST_P(TreeRenamesTest, OnlyAManagerOfTheProjectStartsAnInPlaceEdit)
{
    const Shape s = shape();
    // BOB manages the project; the signed-in member is only a member until later in the test.
    manage(s.project, person("BOB"));
    showForm();
    choose(s.project);

    using Gesture = std::function<void()>;
    const struct
    {
        const char *what;
        Gesture act;
    } gestures[] = {
        {"F2", [&] {
             // The actions' state is refreshed for the selected node before the key is pressed.
             form->UpdateActions();
             QTest::keyClick(tree(), Qt::Key_F2);
         }},
        {"a click on the selected node", [&] {
             const QRect r = tree()->visualItemRect(tree()->selectedNode());
             QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, r.center());
             // The edit starts once no double click can follow.
             QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 150);
         }},
        {"the popup's Rename", [&] {
             form->UpdateActions();
             form->mnuTreePopup();
             form->cmdRename->trigger();
         }},
        {"Edit item", [&] {
             form->UpdateActions();
             form->cmdEditNode->trigger();
         }},
    };
    // Every gesture is tried on every node kind; an editor should open only for a manager.
    auto tryAll = [&](bool expectEditor) {
        for (const Item &it : kItems) {
            for (const auto &g : gestures) {
                SCOPED_TRACE(std::string(it.what) + ", " + g.what);
                QTreeWidgetItem *n = node(it.kind, idOf(s, it.kind));
                ASSERT_NE(n, nullptr);
                tree()->setFocus();
                select(n);
                g.act();
                QCoreApplication::processEvents();
                EXPECT_EQ(inPlaceEditor() != nullptr, expectEditor);
                closeEditor();
            }
        }
    };
    // ANNA is a member of BOB's project: the node texts are not hers to edit.
    tryAll(false);
    // The group keeps its name and no message appeared: the gestures simply do nothing for a
    // member.
    EXPECT_EQ(stored(kItems[0], s.group), "Hull");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();

    // The same gestures work for a manager of the project.
    manage(s.project, me);
    // Choosing the project again reloads the tree under the new role.
    choose(s.project);
    tryAll(true);
    form->hide();
}

TEST_P(TreeRenamesTest, FinishingAnInPlaceEditWithoutAChangeWritesNothing)
{
    const Shape s = shape();
    choose(s.project);
    const struct
    {
        const char *what;
        std::function<void(QTreeWidgetItem *)> finish;
    } endings[] = {
        {"Enter", [&](QTreeWidgetItem *) { QTest::keyClick(inPlaceEditor(), Qt::Key_Return); }},
        // Leaving the editor for another node commits what it holds.
        {"another node", [&](QTreeWidgetItem *n) {
             // Moves to the node's parent, or, for a node with no parent, to the first child of
             // the first top-level item.
             tree()->setCurrentItem(n->parent() ? n->parent() : tree()->topLevelItem(0)->child(0));
         }},
    };
    for (const Item &it : kItems) {
        for (const auto &e : endings) {
            SCOPED_TRACE(std::string(it.what) + ", " + e.what);
            const int id = idOf(s, it.kind);
            QTreeWidgetItem *n = node(it.kind, id);
            select(n);
            const QString shown = n->text(0);
            // Another console renamed it since this tree was read.
            renameElsewhere(it, id, "Newer");
            // Any statement sent while the edit finishes would raise this count.
            const quint64 before = dm.connection()->statementCount();
            tree()->editItem(n);
            ASSERT_NE(inPlaceEditor(), nullptr);
            e.finish(n);
            QCoreApplication::processEvents();
            EXPECT_EQ(inPlaceEditor(), nullptr);
            EXPECT_EQ(dm.connection()->statementCount(), before) << "no statement for an unchanged name";
            EXPECT_EQ(stored(it, id), "Newer") << "the other console's name stays";
            EXPECT_EQ(n->text(0), shown);
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
            // Puts the shown name back so the next ending starts from a row that matches the node.
            renameElsewhere(it, id, shown);
        }
    }
}

TEST_P(TreeRenamesTest, ARenameOfANodeAnotherConsoleRenamedIsRefusedNamingTheStoredName)
{
    const Shape s = shape();
    choose(s.project);
    for (const Item &it : kItems) {
        SCOPED_TRACE(it.what);
        const int id = idOf(s, it.kind);
        QTreeWidgetItem *n = node(it.kind, id);
        select(n);
        messages.clear();
        renameElsewhere(it, id, "Theirs");

        tree()->editItem(n);
        // The node still shows the old name, so typing Mine meets the stored Theirs and is
        // refused.
        typeAndConfirm("Mine");
        EXPECT_EQ(stored(it, id), "Theirs");
        ASSERT_EQ(messages.shown.size(), 1);
        const QString text = messages.shown[0].text;
        EXPECT_TRUE(text.contains("changed by another user meanwhile")) << text.toStdString();
        EXPECT_TRUE(text.contains("\"Theirs\"")) << "names the stored name: " << text.toStdString();
        EXPECT_TRUE(text.contains("\"Mine\"")) << "names the typed name: " << text.toStdString();
        EXPECT_EQ(n->text(0), "Theirs") << "the node shows what is stored";
        if (it.kind == ProjectTree::Task) {
            EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "Theirs") << "the task details follow";
        }

        // Renamed again, knowingly over the stored name.
        messages.clear();
        // The node now shows the stored name, so the same typed name is a knowing rename and is
        // written.
        tree()->editItem(n);
        typeAndConfirm("Mine");
        EXPECT_EQ(stored(it, id), "Mine");
        EXPECT_EQ(n->text(0), "Mine");
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
        if (it.kind == ProjectTree::Task) {
            EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "Mine");
        }
    }
}

TEST_P(TreeRenamesTest, ARenameOfAProjectAnotherConsoleRenamedIsRefusedAndTheDialogShowsTheStoredName)
{
    // Listed without its trailing blanks; that alone is no change by another console.
    const Shape s = shape("Atlas  ");
    form->LoadProjects();
    choose(s.project);
    QStringList seen;
    auto rename = [&](const QString &text) {
        // Each step records the dialog's label and edit text as shown, then types the new name and
        // presses OK.
        return [&seen, text](QDialog &dialog) {
            auto *ed = dialog.findChild<QLineEdit *>("edName");
            seen << dialog.findChild<QLabel *>("laName")->text() << ed->text();
            ed->setText(text);
            dialog.findChild<QPushButton *>("btnOk")->click();
            return dialog.result();
        };
    };
    dialogs.steps << rename("Atlas II");
    form->cmdRenameProjectExecute();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(value("select PRJ_NAME from PROJECTS where PRJ_ID = :P", {s.project}).toString(), "Atlas II");

    sql().execute("update PROJECTS set PRJ_NAME = 'Theirs' where PRJ_ID = :P", {s.project});
    seen.clear();
    // Refused: the dialog comes back with the typed name and the stored one as its label.
    dialogs.steps << rename("Mine") << [&](QDialog &dialog) {
        seen << dialog.findChild<QLabel *>("laName")->text() << dialog.findChild<QLineEdit *>("edName")->text();
        // While the dialog is open again, the project list already shows the stored name.
        EXPECT_EQ(form->cmbProjects->currentText(), "Theirs") << "the list shows what is stored";
        dialog.reject();
        return dialog.result();
    };
    form->cmdRenameProjectExecute();
    // The first dialog shows the old name twice; the reopened one labels the stored Theirs and
    // keeps the typed Mine.
    EXPECT_EQ(seen, QStringList({"Atlas II", "Atlas II", "Theirs", "Mine"}));
    ASSERT_EQ(messages.shown.size(), 1);
    const QString text = messages.shown[0].text;
    EXPECT_TRUE(text.contains("changed by another user meanwhile")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Theirs\"") && text.contains("\"Mine\"")) << text.toStdString();
    // Rejecting the reopened dialog leaves the other console's name stored.
    EXPECT_EQ(value("select PRJ_NAME from PROJECTS where PRJ_ID = :P", {s.project}).toString(), "Theirs");
    EXPECT_EQ(form->cmbProjects->currentText(), "Theirs");

    // The next rename replaces the stored name knowingly.
    messages.clear();
    dialogs.steps << rename("Mine");
    form->cmdRenameProjectExecute();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(value("select PRJ_NAME from PROJECTS where PRJ_ID = :P", {s.project}).toString(), "Mine");
}

VELMORA_INSTANTIATE_ENGINES(TreeRenamesTest);

} // namespace
