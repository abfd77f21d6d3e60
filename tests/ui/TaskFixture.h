#pragma once

#include "ScriptedPlatform.h"
#include "data/DataFixture.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// The data module logged in as ANNA on a project with one part, BOB (with an
// address) and CARL (without) as members, and a shown window to put panes in.
class PaneTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bob = person("BOB", "bob@example.org");
        carl = person("CARL");
        bug = type("Bug");
        projectId = project();
        partId = part(group(projectId));
        dm.People->requery();
        dm.Types->requery();
        new QVBoxLayout(&window);
        window.resize(640, 480);
    }

    // ANNA manages the project, or only BOB does.
    void selectProject(bool annaManages)
    {
        sql().execute("delete from MANAGERS");
        sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {projectId, annaManages ? me : bob});
        dm.OpenProjects();
        ASSERT_TRUE(dm.OpenGroups(projectId));
        ASSERT_EQ(dm.IsManager(), annaManages);
    }

    template <typename W>
    W *place(W *w)
    {
        window.layout()->addWidget(w);
        window.show();
        QApplication::processEvents();
        return w;
    }

    // Keys go where the focus is, as a user's do.
    static void typeKeys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void typeKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        QApplication::processEvents(); // a cell editor closes on Enter a moment later
    }

    QVariant column(int taskId, const QString &name)
    {
        return value(QStringLiteral("select %1 from TASKS where TSK_ID = :T").arg(name), {taskId});
    }

    ScriptedShell shell;
    QWidget window;
    int bob = 0, carl = 0, bug = 0, projectId = 0, partId = 0;
};
