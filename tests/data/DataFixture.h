#pragma once

#include "ScriptedMessages.h"
#include "TestDb.h"

#include "data/MainDM.h"
#include "db/Command.h"
#include "db/DbError.h"

#include <QDate>

// Columns of a task row made for a case; unset ones stay NULL.
struct TaskRow
{
    QVariant type = {}, assignee = {}, issued = {}, completed = {}, estimate = {}, complete = 0;
};

// Collects what the data module reports to the main window's status bar.
struct TotalsSpy : TotalsListener
{
    void ShowTotals(int openTasks, double hoursToday) override { calls.append({openTasks, hoursToday}); }
    QList<QPair<int, double>> calls;
};

// The rows of every table, sorted, as one text.
inline QString tableSnapshot(Command sql)
{
    QStringList out;
    for (const char *t : {"PROJECTS", "GROUPS", "PARTS", "TASKS", "HOURS", "ATTACHMENTS", "PERSONS", "MANAGERS"}) {
        ResultSet rs = sql.open(QStringLiteral("select * from %1").arg(t));
        QStringList rows;
        while (rs.next()) {
            QStringList cells;
            for (int i = 0; i < rs.columnCount(); ++i)
                cells << rs.value(i).toString();
            rows << cells.join('|');
        }
        rows.sort();
        out << QString::fromLatin1(t) + ": " + rows.join("; ");
    }
    return out.join('\n');
}

// A data module logged in as ANNA on a fresh database of the engine under
// test, with shorthand for building the rows a case needs.
class DataTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dm.Connect(cs(), "ANNA", "")) << messages.texts().join("\n").toStdString();
        me = dm.UserID();
        dm.setTotalsListener(&totals);
    }

    // Statements on the program's own connection, outside its rules.
    Command sql() { return Command(*dm.connection()); }
    QVariant value(const QString &text, const QVariantList &values = {}) { return sql().selectValue(text, values); }
    int count(const QString &text, const QVariantList &values = {}) { return value(text, values).toInt(); }

    int person(const QString &name, const QVariant &mail = {})
    {
        return int(sql().executeInsert("insert into PERSONS (PRN_NAME, PRN_MAIL) values (:N, :M)", {name, mail}, "PRN_ID"));
    }
    int project(const QString &name = "P")
    {
        return int(sql().executeInsert("insert into PROJECTS (PRJ_NAME) values (:N)", {name}, "PRJ_ID"));
    }
    int group(int projectId, const QString &name = "G")
    {
        return int(sql().executeInsert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, :N)", {projectId, name}, "GRP_ID"));
    }
    int part(int groupId, const QString &name = "T")
    {
        return int(sql().executeInsert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, :N)", {groupId, name}, "PRT_ID"));
    }
    int task(int partId, const TaskRow &t = TaskRow(), const QString &desc = "task")
    {
        return int(sql().executeInsert(
            "insert into TASKS (TSK_PARTID, TSK_DESC, TSK_TYPEID, TSK_CURASSIGNID, TSK_ISSUEDATE, TSK_COMPLETEDATE, "
            "TSK_ESTIMATEDATE, TSK_COMPLETE) values (:P, :D, :T, :A, :I, :C, :E, :X)",
            {partId, desc, t.type, t.assignee, t.issued, t.completed, t.estimate, t.complete}, "TSK_ID"));
    }
    int type(const QString &name)
    {
        return int(sql().executeInsert("insert into Types (TYP_NAME) values (:N)", {name}, "TYP_ID"));
    }
    int book(int taskId, int personId, const QDate &day, double hours, const QString &note = "n")
    {
        return int(sql().executeInsert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) "
                                       "values (:T, :D, :H, :P, :N)",
                                       {taskId, day, hours, personId, note}, "HOR_ID"));
    }
    // The rows of every table, to show that a refused change left all as it was.
    QString snapshot() { return tableSnapshot(sql()); }

    ScriptedMessages messages;
    TotalsSpy totals;
    TdmMain dm;
    int me = 0;
};

