/*
 * Base fixture for the review windows' tests. SetUp adds two members and a Design/Screens chain
 * under Alpha and a Build/Core chain under beta, which the tests hang tasks on. selectProject
 * writes manager rows and reopens the data module's projects and groups, so a window opened after
 * it sees that project. The static helpers read a QTreeWidget column by column, find a row by its
 * task text, read the ticks, and drive the list with Space and header clicks. watch() hooks a
 * window's callbacks, so tests count locate and refresh calls.
 */
#pragma once

#include "data/DataFixture.h"

#include "ui/review/ReviewWindow.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

// A data module logged in as ANNA with two projects of tasks for three
// members, and helpers to drive a review window as its user would.
class ReviewTest : public DataTest
{
protected:
    void SetUp() override
    {
        // Returns early when the base fixture skipped or failed, because nothing below can run
        // without its database.
        DataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bob = person("BOB");
        carl = person("CARL");
        alpha = project("Alpha");
        beta = project("beta");
        alphaPart = part(group(alpha, "Design"), "Screens");
        betaPart = part(group(beta, "Build"), "Core");
        // Requeried after the inserts, so the module's person list holds the two members added
        // here.
        dm.People->requery();
    }

    // Selects a project as the main window does; `managers` empty leaves it everybody's.
    void selectProject(int projectId, const QList<int> &managers = {})
    {
        // Manager rows go in before the projects are reopened, so the reopened data already
        // includes them.
        for (int m : managers)
            sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {projectId, m});
        ASSERT_TRUE(dm.OpenProjects());
        ASSERT_TRUE(dm.OpenGroups(projectId));
    }

    // One entry per top-level row, in the list's current display order.
    static QStringList column(const QTreeWidget *list, int col)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(col);
        return out;
    }
    // Returns the first row whose task column matches, or nullptr when none does.
    static QTreeWidgetItem *rowOf(const QTreeWidget *list, const QString &task)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(ReviewList::ColTask) == task)
                return list->topLevelItem(i);
        return nullptr;
    }
    static QList<bool> ticks(const QTreeWidget *list)
    {
        QList<bool> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << ReviewList::isTicked(list->topLevelItem(i));
        return out;
    }
    // Moves to the row and presses Space, as a user ticks or unticks it.
    static void toggle(QTreeWidget *list, const QString &task)
    {
        QTreeWidgetItem *item = rowOf(list, task);
        ASSERT_TRUE(item) << task.toStdString();
        list->setFocus();
        list->setCurrentItem(item);
        const bool before = ReviewList::isTicked(item);
        QTest::keyClick(list, Qt::Key_Space);
        ASSERT_NE(ReviewList::isTicked(item), before) << "Space toggles the tick of " << task.toStdString();
    }
    // Clicks the middle of the section, so the click lands on its header whatever the column
    // widths are.
    static void clickHeader(QTreeWidget *list, int col)
    {
        QHeaderView *h = list->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
    }

    // Read straight from TASKS, so the result shows what the window wrote, not what it displays.
    QVariant completeOf(int taskId) { return value("select TSK_COMPLETE from TASKS where TSK_ID = :T", {taskId}); }
    QVariant completeDateOf(int taskId)
    {
        return value("select TSK_COMPLETEDATE from TASKS where TSK_ID = :T", {taskId});
    }

    int bob = 0, carl = 0, alpha = 0, beta = 0, alphaPart = 0, betaPart = 0;
    // Task ids passed to LocateTask, in call order.
    QList<int> located;
    // Counts calls to RefreshSelection.
    int refreshed = 0;

    void watch(ReviewWindow &w)
    {
        w.LocateTask = [this](int id) { located << id; };
        w.RefreshSelection = [this] { ++refreshed; };
    }
};

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
