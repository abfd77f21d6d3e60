/*
 * Tests the project tree window: how it lists projects, builds group, part and task levels,
 * filters and colours tasks, picks icons, binds the side panes to the selection, and keeps nodes
 * and open task records in step. Each test builds its rows through the fixture's project, group,
 * part and task helpers, then acts through the form, the tree and the fixture's recorders for pane
 * calls and messages. The order of calls in each test matters: the tree only exists for a project
 * once it is chosen, and refreshes and selections read the database as it is at that moment.
 */
#include "TreeFixture.h"

#include "ui/main/ActionList.h"

#include <QAction>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolBar>

namespace {

// Parameterised fixture that adds one shared sample project to the fixture's helpers.
class ProjectTreeTest : public TreeTest
{
protected:
    // Two groups; the first with two parts, the second with one part and no tasks.
    struct Shape
    {
        // Stored identifiers of every row that shape() creates, so tests can look nodes up by
        // level and identifier.
        int project, g1, g2, p11, p12, p21, t1, t2, approved;
    };
    // Several names end in blanks ("Apollo  ", "Sketches  ", "Second sketch ") so the tests can
    // check that the list and tree show them trimmed. Judging by the colour cases below, the task
    // columns are type, assignee, approval date and due date; t1 and t2 are assigned and due in
    // five days, while "Signed off" is approved today.
    Shape shape()
    {
        Shape s;
        s.project = project("Apollo  ");
        s.g1 = group(s.project, "Design");
        s.g2 = group(s.project, "Build");
        s.p11 = part(s.g1, "Sketches  ");
        s.p12 = part(s.g1, "Review");
        s.p21 = part(s.g2, "Frame");
        s.t1 = task(s.p11, "First sketch", {{}, me, {}, QDate::currentDate().addDays(5)});
        s.t2 = task(s.p11, "Second sketch ", {{}, me, {}, QDate::currentDate().addDays(5)});
        s.approved = task(s.p12, "Signed off", {{}, me, QDate::currentDate(), QDate::currentDate()});
        return s;
    }
};

TEST_P(ProjectTreeTest, ProjectListAndTreeShowTheStoredRowsInCreationOrderWithoutTrailingBlanks)
{
    // Created before shape(), so creation order puts "Zeus" first in the list even though "Apollo"
    // comes first alphabetically.
    const int other = project("Zeus");
    const Shape s = shape();
    // A group under the other project, which must not appear in Apollo's outline.
    group(other, "Elsewhere");
    form->LoadProjects();
    QStringList listed;
    for (int i = 0; i < form->cmbProjects->count(); ++i)
        listed << form->cmbProjects->itemText(i) + "#" + form->cmbProjects->itemData(i).toString();
    EXPECT_EQ(listed, QStringList({"Zeus#" + QString::number(other), "Apollo#" + QString::number(s.project)}));
    EXPECT_EQ(form->cmbProjects->currentIndex(), -1) << "nothing chosen after listing";
    // The tree stays disabled until a project is chosen.
    EXPECT_FALSE(tree()->isEnabled());

    choose(s.project);
    EXPECT_EQ(form->CurrentProjectID, s.project);
    EXPECT_TRUE(tree()->isEnabled());
    const auto id = [](int n) { return QString::number(n); };
    EXPECT_EQ(outline(), QStringList({"Design#" + id(s.g1), "  Sketches#" + id(s.p11), "    First sketch#" + id(s.t1),
                                      "    Second sketch#" + id(s.t2), "  Review#" + id(s.p12), "Build#" + id(s.g2),
                                      "  Frame#" + id(s.p21)}))
        << "the approved task is hidden while completed tasks are";
    // A fresh load leaves every node collapsed.
    for (QTreeWidgetItem *n : tree()->nodesInOrder())
        EXPECT_FALSE(n->isExpanded()) << n->text(0).toStdString();
    EXPECT_EQ(tree()->selectedNode(), nullptr);

    // Turning on completed tasks and refreshing brings back the approved task under its own part,
    // "Review".
    dm.SetIncludeCompleted(true);
    form->cmdRefreshExecute();
    ASSERT_NE(node(ProjectTree::Task, s.approved), nullptr);
    EXPECT_EQ(node(ProjectTree::Task, s.approved)->parent(), node(ProjectTree::Part, s.p12));
}

TEST_P(ProjectTreeTest, TypeFilterListsTheCheckedTypesAndUntypedTasks)
{
    const int prj = project("Typed"), g = group(prj, "G"), p = part(g, "P");
    const int bug = type("Bug"), idea = type("Idea"), chore = type("Chore");
    const int tBug = task(p, "bug", {bug}), tIdea = task(p, "idea", {idea}), tChore = task(p, "chore", {chore}),
              tNone = task(p, "none");
    // The filter holds type identifiers as strings; "chore" is left out.
    dm.TypeFilter() = QStringList{QString::number(bug), QString::number(idea)};
    choose(prj);
    QList<int> listed;
    for (int i = 0; i < node(ProjectTree::Part, p)->childCount(); ++i)
        listed << ProjectTree::idOf(node(ProjectTree::Part, p)->child(i));
    // Untyped tasks pass any type filter; only the unchecked type is dropped.
    EXPECT_EQ(listed, QList<int>({tBug, tIdea, tNone}));
    dm.TypeFilter().clear();
    form->cmdRefreshExecute();
    // With the filter empty, all four tasks are listed.
    EXPECT_EQ(node(ProjectTree::Part, p)->childCount(), 4);
    EXPECT_NE(node(ProjectTree::Task, tChore), nullptr);
}

TEST_P(ProjectTreeTest, LoadingTakesTheSameFewStatementsWhateverTheSizeAndDrawingNone)
{
    const Shape s = shape();
    const int big = project("Big");
    // Builds 4 groups × 5 parts × 6 tasks; no task is approved, so all 120 tasks get nodes. Due
    // dates run from three days ago to two days ahead, and every other task is assigned.
    for (int g = 0; g < 4; ++g) {
        const int gid = group(big, QString("G%1").arg(g));
        for (int p = 0; p < 5; ++p) {
            const int pid = part(gid, QString("P%1").arg(p));
            for (int t = 0; t < 6; ++t)
                task(pid, QString("T%1").arg(t), {{}, t % 2 ? QVariant(me) : QVariant(), {}, QDate::currentDate().addDays(t - 3)});
        }
    }
    form->LoadProjects();
    // Selects the project in the combo, then clears the tree so LoadTree builds every node from
    // nothing, and returns how many statements that load ran.
    auto statementsToLoad = [&](int prj) {
        form->cmbProjects->setCurrentIndex(form->cmbProjects->findData(prj));
        tree()->clear();
        const quint64 before = dm.connection()->statementCount();
        form->LoadTree(prj);
        return dm.connection()->statementCount() - before;
    };
    const quint64 small = statementsToLoad(s.project);
    const quint64 large = statementsToLoad(big);
    EXPECT_LE(small, 5u);
    // A three-node project and a 144-node project must cost the same number of statements, which
    // is only possible if each level is read in one query.
    EXPECT_EQ(small, large) << "one statement per level, not per group or part";
    // 4 groups + 20 parts + 120 tasks = 144; the sample project's nodes are gone because the tree
    // was reloaded for "Big".
    EXPECT_EQ(tree()->nodesInOrder().size(), 4 + 20 + 120);

    form->ColorTasks = true;
    // A tall window with everything expanded makes the repaint draw every coloured task row.
    form->resize(600, 2000);
    tree()->expandAll();
    const quint64 before = dm.connection()->statementCount();
    tree()->grab();
    tree()->viewport()->repaint();
    EXPECT_EQ(dm.connection()->statementCount(), before) << "drawing coloured tasks runs no statement";
}

TEST_P(ProjectTreeTest, TasksAreColouredByTheirStateWhileColouringIsOn)
{
    const QDate today = QDate::currentDate();
    const int prj = project("Colours"), g = group(prj, "G"), p = part(g, "P");
    // Each case gives a task's columns and the styling the tree should give it.
    const struct
    {
        const char *what;
        TaskCols cols;
        bool strike, bold;
        QColor colour; // invalid: the tree's own
    } cases[] = {
        {"approved, late and unassigned", {{}, {}, today.addDays(-1), today.addDays(-9)}, true, false, {}},
        {"approved in the future", {{}, me, today, today.addDays(9)}, true, false, {}},
        {"due today: late from its first moment", {{}, me, {}, today}, false, true, Qt::red},
        {"due yesterday", {{}, {}, {}, today.addDays(-1)}, false, true, Qt::red},
        {"no due date counts as late", {{}, me, {}, {}}, false, true, Qt::red},
        {"due tomorrow, nobody assigned", {{}, {}, {}, today.addDays(1)}, false, false, Qt::blue},
        {"due tomorrow, assigned", {{}, me, {}, today.addDays(1)}, false, false, {}},
    };
    QList<int> ids;
    for (const auto &c : cases)
        ids << task(p, c.what, c.cols);
    // Approved cases would otherwise have no node to style.
    dm.SetIncludeCompleted(true);
    choose(prj);
    form->ColorTasks = true;
    // The option starts from the tree's own font and palette, so anything TreeCustomDrawItem
    // leaves alone still compares equal to the tree's defaults.
    auto styled = [&](int id) {
        QStyleOptionViewItem option;
        option.font = tree()->font();
        option.palette = tree()->palette();
        tree()->TreeCustomDrawItem(node(ProjectTree::Task, id), option);
        return option;
    };
    for (int i = 0; i < ids.size(); ++i) {
        // Tags any failure with the case's description.
        SCOPED_TRACE(cases[i].what);
        ASSERT_NE(node(ProjectTree::Task, ids[i]), nullptr);
        const QStyleOptionViewItem o = styled(ids[i]);
        EXPECT_EQ(o.font.strikeOut(), cases[i].strike);
        EXPECT_EQ(o.font.bold(), cases[i].bold);
        EXPECT_EQ(o.palette.color(QPalette::Text),
                  cases[i].colour.isValid() ? cases[i].colour : tree()->palette().color(QPalette::Text));
    }
    form->ColorTasks = false;
    // ids[2] is the "due today" case, bold red while colouring is on; with colouring off it must
    // come back plain.
    const QStyleOptionViewItem plain = styled(ids[2]);
    EXPECT_FALSE(plain.font.bold());
    EXPECT_EQ(plain.palette.color(QPalette::Text), tree()->palette().color(QPalette::Text));
}

TEST_P(ProjectTreeTest, ImagesFollowKindAndExpansion)
{
    const Shape s = shape();
    choose(s.project);
    QTreeWidgetItem *g = node(ProjectTree::Group, s.g1), *p = node(ProjectTree::Part, s.p11),
                    *t = node(ProjectTree::Task, s.t1);
    // Indices: group 0 collapsed or 1 expanded, part 2 or 3, and task always 4.
    EXPECT_EQ(tree()->TreeGetImageIndex(g), 0);
    EXPECT_EQ(tree()->TreeGetImageIndex(p), 2);
    EXPECT_EQ(tree()->TreeGetImageIndex(t), 4);
    g->setExpanded(true);
    p->setExpanded(true);
    select(t);
    EXPECT_EQ(tree()->TreeGetImageIndex(g), 1);
    EXPECT_EQ(tree()->TreeGetImageIndex(p), 3);
    EXPECT_EQ(tree()->TreeGetImageIndex(t), 4) << "selected or not";
    // One icon for each of the five indices, and none of them empty.
    ASSERT_EQ(tree()->imgsTree().size(), 5);
    for (const QIcon &icon : tree()->imgsTree())
        EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(tree()->indentation(), 19);
}

TEST_P(ProjectTreeTest, SelectingANodeBindsItsPanesOnceTheSelectionSettles)
{
    const Shape s = shape();
    choose(s.project);
    // Lets the selection from choosing the project bind its panes, so the recorder then only sees
    // what follows.
    settle();
    panes.calls.clear();
    // Moving quickly over three nodes binds only the last.
    tree()->setCurrentItem(node(ProjectTree::Group, s.g1));
    tree()->setCurrentItem(node(ProjectTree::Part, s.p11));
    tree()->setCurrentItem(node(ProjectTree::Group, s.g2));
    EXPECT_TRUE(panes.calls.isEmpty()) << "nothing before 50 ms";
    settle();
    // Only the last node, group g2, is bound. The order is: post the timesheet, bind the timesheet
    // (identifier 0 for a group), bind attachments, fit, then empty the task frame.
    EXPECT_EQ(panes.calls, QStringList({"post", "timesheet GroupTimesheet 0", "attachments GroupAttachments", "fit", "task -"}));
    EXPECT_EQ(form->CurrentTaskID, 0);
    // Without a task the timesheet can be neither navigated nor edited.
    EXPECT_FALSE(form->navTimesheet->isEnabled());
    EXPECT_EQ(form->grdTimesheet->editTriggers(), QAbstractItemView::NoEditTriggers);

    panes.calls.clear();
    select(node(ProjectTree::Part, s.p11));
    EXPECT_EQ(panes.calls, QStringList({"post", "timesheet PartTimesheet 0", "attachments PartAttachments", "fit", "task -"}));

    panes.calls.clear();
    // Tells the recorder the notes page is active, which the task binding should answer by showing
    // the notes toolbar.
    panes.notesActive = true;
    select(node(ProjectTree::Task, s.t1));
    EXPECT_EQ(panes.calls, QStringList({"post", QString("timesheet TaskTimesheet %1").arg(s.t1), "attachments TaskAttachments",
                                        "fit", "task Task"}));
    EXPECT_EQ(form->CurrentTaskID, s.t1);
    EXPECT_TRUE(form->navTimesheet->isEnabled());
    EXPECT_NE(form->grdTimesheet->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(form->toolNotes->isHidden()) << "the notes toolbar follows the notes page";

    // A refused timesheet row stops the handling: the panes keep the task.
    panes.calls.clear();
    // The recorder now refuses the post, as if the timesheet row failed to save.
    panes.postAnswer = false;
    select(node(ProjectTree::Group, s.g1));
    EXPECT_EQ(panes.calls, QStringList({"post"}));
    EXPECT_EQ(form->CurrentTaskID, s.t1) << "the row being corrected still belongs to the task";

    // An unstored node leaves the timesheet as it was and empties the task frame.
    panes.postAnswer = true;
    panes.calls.clear();
    // Identifier 0 marks a node with no stored row.
    QTreeWidgetItem *unstored = tree()->addNode(node(ProjectTree::Group, s.g2), "Unstored", 0);
    select(unstored);
    // No post or timesheet binding happens; only the task frame is emptied.
    EXPECT_EQ(panes.calls, QStringList({"task -"}));
    EXPECT_EQ(form->CurrentTaskID, 0);
}

TEST_P(ProjectTreeTest, RefreshKeepsTheSelectionAndShowsOtherConsolesChanges)
{
    const Shape s = shape();
    choose(s.project);
    select(node(ProjectTree::Task, s.t2));
    // Both changes are made straight in the database, behind the form's back, as another console
    // would.
    const int added = task(s.p21, "Added elsewhere");
    sql().execute("update GROUPS set GRP_NAME = 'Drafting' where GRP_ID = :G", {s.g1});
    form->cmdRefreshExecute();
    ASSERT_NE(tree()->selectedNode(), nullptr);
    EXPECT_EQ(tree()->selectedNode(), node(ProjectTree::Task, s.t2));
    // Restoring the selection expands its ancestors.
    EXPECT_TRUE(tree()->selectedNode()->parent()->isExpanded()) << "made visible";
    EXPECT_NE(node(ProjectTree::Task, added), nullptr);
    EXPECT_EQ(node(ProjectTree::Group, s.g1)->text(0), "Drafting");

    // Same identifier at another level is not the same node.
    select(node(ProjectTree::Group, s.g2));
    form->cmdRefreshExecute();
    // g2 and some task may share a number, so the selection must be matched on level and
    // identifier together.
    EXPECT_EQ(tree()->selectedNode(), node(ProjectTree::Group, s.g2));

    // An unstored selection reloads and selects nothing.
    QTreeWidgetItem *unstored = tree()->addNode(nullptr, "Unstored", 0);
    select(unstored);
    form->cmdRefreshExecute();
    EXPECT_EQ(tree()->selectedNode(), nullptr);
    EXPECT_FALSE(outline().join(',').contains("Unstored"));
}

TEST_P(ProjectTreeTest, LocateTaskSwitchesProjectAndWidensTheTypeFilter)
{
    const Shape s = shape();
    const int other = project("Hermes"), g = group(other, "Wings"), p = part(g, "Feathers");
    const int bug = type("Bug"), idea = type("Idea");
    const int typed = task(p, "Typed idea", {idea});
    const int plain = task(p, "Untyped");
    choose(s.project);

    // The task is in another project, so the combo, the current project and the tree all switch
    // before the node is selected.
    form->LocateTask(plain);
    EXPECT_EQ(form->CurrentProjectID, other);
    EXPECT_EQ(form->cmbProjects->currentText(), "Hermes");
    ASSERT_NE(tree()->selectedNode(), nullptr);
    EXPECT_EQ(ProjectTree::idOf(tree()->selectedNode()), plain);
    EXPECT_TRUE(tree()->selectedNode()->parent()->isExpanded());

    // A type the filter hides is added to it and the tree reloaded.
    dm.TypeFilter() = QStringList{QString::number(bug)};
    form->cmdRefreshExecute();
    EXPECT_EQ(node(ProjectTree::Task, typed), nullptr);
    form->LocateTask(typed);
    // The task's type is added after the types already checked, not in place of them.
    EXPECT_EQ(dm.TypeFilter(), QStringList({QString::number(bug), QString::number(idea)}));
    ASSERT_NE(tree()->selectedNode(), nullptr);
    EXPECT_EQ(ProjectTree::idOf(tree()->selectedNode()), typed);

    // An approved task has no node while completed tasks are hidden: nothing changes.
    form->LocateTask(s.approved);
    // The task's project is still loaded even though no node can be selected.
    EXPECT_EQ(form->CurrentProjectID, s.project) << "its project is loaded";
    EXPECT_EQ(tree()->selectedNode(), nullptr);

    // A task that no longer exists leaves the view alone.
    choose(other);
    // No task has this identifier: the project stays and no message is shown.
    form->LocateTask(999999);
    EXPECT_EQ(form->CurrentProjectID, other);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

TEST_P(ProjectTreeTest, TaskRecordChangesReachTheNodeWithoutAReload)
{
    const Shape s = shape();
    choose(s.project);
    select(node(ProjectTree::Task, s.t1));
    ASSERT_EQ(form->CurrentTaskID, s.t1);
    QTreeWidgetItem *n = node(ProjectTree::Task, s.t1);

    // The description edited in the task frame renames the node.
    dm.Task->edit();
    dm.Task->fieldByName("TSK_DESC")->setValue("Sketch, first");
    // The node follows the field as soon as it is set, before any post.
    EXPECT_EQ(n->text(0), "Sketch, first");
    // Approving it here strikes it through once saved, with no statement to draw.
    dm.Task->fieldByName("TSK_COMPLETE")->setValue(100);
    dm.Task->fieldByName("TSK_COMPLETEDATE")->setValue(QDate::currentDate());
    EXPECT_NO_DB_ERROR(dm.Task->post());
    // After the post the node's cached facts say approved, so drawing can strike it through
    // without a query.
    EXPECT_TRUE(ProjectTree::factsOf(n).approved);

    // Another window changed tasks: RefreshSelection reads their colours again.
    sql().execute("update TASKS set TSK_CURASSIGNID = null, TSK_ESTIMATEDATE = :D where TSK_ID = :T",
                  {QDate::currentDate().addDays(3), s.t2});
    // The node still holds the assignment it was loaded with; only RefreshSelection reads it
    // again.
    EXPECT_TRUE(ProjectTree::factsOf(node(ProjectTree::Task, s.t2)).assigned);
    panes.calls.clear();
    form->RefreshSelection();
    EXPECT_FALSE(ProjectTree::factsOf(node(ProjectTree::Task, s.t2)).assigned);
    EXPECT_TRUE(panes.calls.contains("task Task")) << "the panes are bound again";
}

TEST_P(ProjectTreeTest, RenamingTheSelectedTaskInPlaceReachesItsOpenRecord)
{
    const Shape s = shape();
    choose(s.project);
    QTreeWidgetItem *n = node(ProjectTree::Task, s.t1);
    select(n);
    ASSERT_EQ(form->CurrentTaskID, s.t1);

    // Not being edited: the record is read again and shows the new name.
    tree()->editItem(n);
    // With no edit pending, the rename is stored and the open record is read again.
    typeAndConfirm("Sketch in pencil");
    EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "Sketch in pencil");

    // A pending edit of the record takes the new name, so saving it cannot write the old one back.
    dm.Task->edit();
    dm.Task->fieldByName("TSK_ESTIMATEHOURS")->setValue(3.5);
    tree()->editItem(n);
    typeAndConfirm("Sketch in ink");
    EXPECT_EQ(dm.Task->fieldByName("TSK_DESC")->asString(), "Sketch in ink");
    EXPECT_NO_DB_ERROR(dm.Task->post());
    // Both the new name and the pending estimate reach the table, so posting did not write the old
    // name back.
    EXPECT_EQ(value("select TSK_DESC from TASKS where TSK_ID = :T", {s.t1}).toString(), "Sketch in ink");
    EXPECT_EQ(value("select TSK_ESTIMATEHOURS from TASKS where TSK_ID = :T", {s.t1}).toDouble(), 3.5);
    EXPECT_EQ(n->text(0), "Sketch in ink");
}

// Runs every TEST_P above once for each parameter the macro supplies.
VELMORA_INSTANTIATE_ENGINES(ProjectTreeTest);

} // namespace
