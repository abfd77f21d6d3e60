/*
 * Builds the real main window for the tree tests: before each test, TreeTest makes a TfrmMain on
 * the engine test database and wires it to the data module and to RecordingPanes. It stores one
 * connection and logs in through a scripted login dialog. Row helpers write projects, groups,
 * parts, tasks, types, hours and managers straight through the program's connection, so a case can
 * set up data without the window's checks. Window helpers then choose a project, select nodes and
 * wait for the selection to settle. They read the tree back as an indented outline or drive an
 * in-place edit. RecordingPanes logs each request the tree makes of the panes as one text entry,
 * so a test can compare the whole sequence.
 */
#pragma once

#include "ScriptedMessages.h"
#include "ScriptedPlatform.h"
#include "TestDb.h"

#include "data/MainDM.h"
#include "db/Command.h"
#include "settings/RegisterUnt.h"
#include "ui/main/MainForm.h"
#include "ui/main/NodePanes.h"
#include "ui/main/ProjectTree.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

// Columns of a task made for a case; unset ones stay NULL.
struct TaskCols
{
    // Each field is bound, in this order, to TSK_TYPEID, TSK_CURASSIGNID, TSK_COMPLETEDATE and
    // TSK_ESTIMATEDATE in task().
    QVariant type = {}, assignee = {}, completed = {}, estimate = {};
};

// Records what the tree's selection handling asks of the right-hand panes.
class RecordingPanes : public NodePanes
{
public:
    // Logs the request, then answers with postAnswer, so a test sets postAnswer to false to make
    // the tree see a refused post.
    bool PostTimesheet() override
    {
        calls << "post";
        return postAnswer;
    }
    void bindTimesheet(Dataset *timesheet, int taskId) override
    {
        // A null dataset is logged as "-", so clearing the timesheet for task 0 is logged as
        // "timesheet - 0".
        calls << QStringLiteral("timesheet %1 %2").arg(timesheet ? timesheet->name() : "-").arg(taskId);
    }
    void FitNotesColumn() override { calls << "fit"; }
    void ShowAttachments(Dataset *attachments) override
    {
        calls << QStringLiteral("attachments %1").arg(attachments ? attachments->name() : "-");
    }
    void ShowTask(Dataset *task) override { calls << QStringLiteral("task %1").arg(task ? task->name() : "-"); }
    // Answers with notesActive, which a test sets to put the tree in the case where the notes page
    // is showing.
    bool notesPageActive() const override { return notesActive; }

    // Every override appends exactly one entry, in call order.
    QStringList calls;
    bool postAnswer = true;
    bool notesActive = false;
};

// The real main window on a fresh database of the engine under test, logged
// in as ANNA, with every seam scripted.
class TreeTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The store is emptied before the base setup, so connections or window state from an
        // earlier test cannot leak into the login.
        clearSettings();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form = std::make_unique<TfrmMain>();
        form->setDataModule(&dm);
        form->setNodePanes(&panes);
        // Only one connection, named Team, is stored, so the login step can pick index 0.
        QStringList list = {"Team=" + cs()};
        WriteConnections(&list);
        // The step is queued before cmdConnectExecute because the login dialog is shown from
        // inside that call and takes the next queued step.
        dialogs.steps << login();
        form->cmdConnectExecute();
        // On failure, the shown messages are printed, since they hold the reason the connect
        // failed.
        ASSERT_TRUE(dm.IsConnected()) << messages.texts().join("\n").toStdString();
        // me holds ANNA's person id for the row helpers that book or manage as the logged-in user.
        me = dm.UserID();
        // Only the login dialog has been recorded so far; clearing it lets each test see only the
        // dialogs it caused.
        dialogs.shown.clear();
    }
    static ScriptedDialogs::Step login()
    {
        // Picks the single stored connection, types "anna" and presses OK; the dialog's result
        // becomes the scripted answer to its exec.
        return [](QDialog &dialog) {
            dialog.findChild<QComboBox *>("cmbConnects")->setCurrentIndex(0);
            QTest::keyClicks(dialog.findChild<QLineEdit *>("edName"), "anna");
            dialog.findChild<QPushButton *>("btnOk")->click();
            return dialog.result();
        };
    }
    void TearDown() override
    {
        // The window goes first, before the base teardown runs; the settings are emptied last so
        // the next test starts from an empty store.
        form.reset();
        EngineTest::TearDown();
        clearSettings();
    }
    static void clearSettings()
    {
        // Opens the per-user native store for these organization and application names; sync
        // writes the clearing out at once.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brantle"), QStringLiteral("Velmora"));
        store.clear();
        store.sync();
    }

    // --- Rows, written on the program's own connection outside its rules ------------
    Command sql() { return Command(*dm.connection()); }
    QVariant value(const QString &text, const QVariantList &values = {}) { return sql().selectValue(text, values); }
    int count(const QString &text, const QVariantList &values = {}) { return value(text, values).toInt(); }
    // Returns the key generated for the named id column, narrowed to int.
    int insert(const QString &text, const QVariantList &values, const char *id)
    {
        return int(sql().executeInsert(text, values, QString::fromLatin1(id)));
    }
    int person(const QString &name) { return insert("insert into PERSONS (PRN_NAME) values (:N)", {name}, "PRN_ID"); }
    int project(const QString &name) { return insert("insert into PROJECTS (PRJ_NAME) values (:N)", {name}, "PRJ_ID"); }
    int group(int projectId, const QString &name)
    {
        return insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, :N)", {projectId, name}, "GRP_ID");
    }
    int part(int groupId, const QString &name)
    {
        return insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, :N)", {groupId, name}, "PRT_ID");
    }
    int task(int partId, const QString &desc, const TaskCols &t = {})
    {
        // TSK_COMPLETE is fixed at 0 and the issue date at 30 days before today, so every task
        // made here is open and was issued in the past.
        return insert("insert into TASKS (TSK_PARTID, TSK_DESC, TSK_TYPEID, TSK_CURASSIGNID, TSK_COMPLETEDATE, "
                      "TSK_ESTIMATEDATE, TSK_COMPLETE, TSK_ISSUEDATE) values (:P, :D, :T, :A, :C, :E, 0, :I)",
                      {partId, desc, t.type, t.assignee, t.completed, t.estimate, QDate::currentDate().addDays(-30)},
                      "TSK_ID");
    }
    int type(const QString &name) { return insert("insert into Types (TYP_NAME) values (:N)", {name}, "TYP_ID"); }
    void book(int taskId)
    {
        // Books one hour on today's date for ANNA (me), with the note 'n'.
        insert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, 1, :P, 'n')",
               {taskId, QDate::currentDate(), me}, "HOR_ID");
    }
    int manage(int projectId, int personId)
    {
        sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {projectId, personId});
        // Returns the project id so the call can wrap a freshly made project, as in
        // manage(project("X"), me).
        return projectId;
    }

    // --- The window --------------------------------------------------------------------
    // Lists the projects again and chooses one, as the user does.
    void choose(int projectId)
    {
        // A project inserted after the list was loaded is not found (-1) until the list is loaded
        // again.
        if (form->cmbProjects->findData(projectId) < 0)
            form->LoadProjects();
        form->cmbProjects->setCurrentIndex(form->cmbProjects->findData(projectId));
        // The change handler is called directly, as a user's choice would call it, after the index
        // is set.
        form->cmbProjectsChange();
    }
    ProjectTree *tree() const { return form->Tree; }
    QTreeWidgetItem *node(int kind, int id) const { return tree()->findNode(kind, id); }
    // Selects a node and lets the selection settle.
    void select(QTreeWidgetItem *n)
    {
        tree()->setCurrentItem(n);
        settle();
    }
    // qWait keeps processing events for 80 ms, so deferred selection handling runs before the test
    // checks.
    static void settle() { QTest::qWait(80); }
    // The tree as indented lines "text#id"; tasks carry no id when unstored.
    QStringList outline() const
    {
        QStringList out;
        for (QTreeWidgetItem *n : tree()->nodesInOrder())
            out << QString(ProjectTree::kindOf(n) * 2, ' ') + n->text(0) + "#" + QString::number(ProjectTree::idOf(n));
        return out;
    }
    // The line editor of an in-place edit, once one is open.
    QLineEdit *inPlaceEditor() const
    {
        // A closed editor lingers, hidden, until it is deleted.
        for (QLineEdit *ed : tree()->viewport()->findChildren<QLineEdit *>())
            if (!ed->isHidden())
                return ed;
        return nullptr;
    }
    // Types a new text into an open in-place edit and confirms it with Enter.
    void typeAndConfirm(const QString &text)
    {
        QLineEdit *ed = inPlaceEditor();
        // On failure, ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(ed, nullptr) << "no in-place edit open";
        // The old text is selected first so the typed text replaces it instead of being added to
        // it.
        ed->selectAll();
        QTest::keyClicks(ed, text);
        QTest::keyClick(ed, Qt::Key_Return);
        // Lets the commit started by Return be handled before the caller checks the tree or the
        // database.
        QCoreApplication::processEvents();
    }

    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    ScriptedHelp help;
    RecordingPanes panes;
    TdmMain dm;
    // form is declared after panes and dm, so it is destroyed before the objects it points to.
    std::unique_ptr<TfrmMain> form;
    int me = 0;
};
