#include "data/MainDM.h"

#include "db/Values.h"
#include "platform/Messages.h"

#include <QDateTime>

void TdmMain::setupTaskRecord()
{
    Task->setSql(QStringLiteral("select TSK_ID, TSK_PARTID,\n"
                                "TSK_TYPEID, TSK_ISSUEDPERSONID,\n"
                                "TSK_CURASSIGNID, TSK_DESC, TSK_ISSUEDATE,\n"
                                "TSK_ESTIMATEDATE, TSK_ESTIMATEHOURS,\n"
                                "TSK_COMPLETE, TSK_COMPLETEDATE, TSK_NOTES\n"
                                "from TASKS\n"
                                "where TSK_ID = :TaskID"));
    // Labelled as the task details show them, for the messages that name a field.
    const struct
    {
        const char *name, *label;
    } fields[] = {
        {"TSK_ID", "Task"},
        {"TSK_PARTID", "Part"},
        {"TSK_TYPEID", "Type"},
        {"TSK_ISSUEDPERSONID", "Issued By"},
        {"TSK_CURASSIGNID", "Assign To"},
        {"TSK_DESC", "Description"},
        {"TSK_ISSUEDATE", "Issued Date"},
        {"TSK_ESTIMATEDATE", "Estimate Date"},
        {"TSK_ESTIMATEHOURS", "Estim. Hours"},
        {"TSK_COMPLETE", "% Complete"},
        {"TSK_COMPLETEDATE", "Approved"},
        {"TSK_NOTES", "Notes"},
    };
    for (const auto &f : fields)
        Task->defineField(QString::fromLatin1(f.name))->displayLabel = QString::fromLatin1(f.label);
    Task->fieldByName(QStringLiteral("TSK_ID"))->readOnly = true;
    Task->beforePost = [this](Dataset &) { TaskBeforePost(); };
    Task->afterPost = [this](Dataset &) { TaskAfterPost(); };

    dsetBoundHours->setSql(QStringLiteral("select\n"
                                          "min(HOR_DATE) as FIRSTDATE,\n"
                                          "max(HOR_DATE) as LASTDATE\n"
                                          "from HOURS\n"
                                          "where HOR_TASKID = :TaskID"));
    dsetBoundHours->defineField(QStringLiteral("FIRSTDATE"), FieldKind::DateTime);
    dsetBoundHours->defineField(QStringLiteral("LASTDATE"), FieldKind::DateTime);
    dsetBoundHours->setReadOnly(true);
}

Dataset *TdmMain::OpenTask(int taskId)
{
    return openListing(Task, {taskId});
}

QString TdmMain::WhoChangesComplete()
{
    return QStringLiteral("Only the member a task is assigned to, or a manager of its project, may change its "
                          "percent complete.");
}

QString TdmMain::ManagesProjectOfTask(const QString &param)
{
    // No manager rows gives NULL, read as managed.
    return QStringLiteral("coalesce((select max(case when MM.PM_PERSONID = :%1 then 1 else 0 end)\n"
                          "from PARTS MP, GROUPS MG, MANAGERS MM\n"
                          "where MP.PRT_ID = TASKS.TSK_PARTID and MG.GRP_ID = MP.PRT_GROUPID\n"
                          "and MM.PM_PROJECTID = MG.GRP_PROJECTID), 1) = 1")
        .arg(param);
}

void TdmMain::TaskBeforePost()
{
    const QVariant taskId = Task->fieldByName(QStringLiteral("TSK_ID"))->value();
    const Field *issued = Task->fieldByName(QStringLiteral("TSK_ISSUEDATE"));
    const Field *completed = Task->fieldByName(QStringLiteral("TSK_COMPLETEDATE"));
    // The save runs in a transaction, and the rules read the task and its hours
    // as stored now: on the server the row is locked first, so a booking or
    // another console's edit of the task waits until this one is written.
    // Who may change the percent is read with it, the managers as stored now.
    ResultSet now = m_command.open(QStringLiteral("select TSK_ISSUEDATE, TSK_COMPLETEDATE, TSK_CURASSIGNID,\n"
                                                  "case when %1 then 1 else 0 end\n"
                                                  "from TASKS where TSK_ID = :TaskID")
                                           .arg(ManagesProjectOfTask(QStringLiteral("UserID")))
                                       + (m_connection.engine() == Engine::PostgreSQL ? QStringLiteral(" for update") : QString()),
                                   {m_userId, taskId});
    QVariant issuedAt = issued->value();
    QVariant completedAt = completed->value();
    bool mayComplete = true;
    if (now.next()) {
        // A date this console left alone is taken as stored, another
        // console may have set it meanwhile.
        if (Values::same(issued->value(), issued->oldValue()))
            issuedAt = now.value(0);
        if (Values::same(completed->value(), completed->oldValue()))
            completedAt = now.value(1);
        mayComplete = (now.value(2).isValid() && now.value(2).toInt() == m_userId) || now.value(3).toInt() == 1;
    }
    auto isSet = [](const QVariant &v) { return v.isValid() && !v.isNull(); };
    // Compared by their day: a task issued at 09:30 (written so by another
    // program) still takes hours booked on that day.
    auto asDay = [](const QVariant &v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); };

    // The message waits until the save is undone.
    auto refuse = [this](const QString &message) {
        Task->cancel();
        throw Abort([message] { Messages::instance().warning(AppInfo::mainCaption(), message); });
    };
    Field *complete = Task->fieldByName(QStringLiteral("TSK_COMPLETE"));
    if (!mayComplete && !Values::same(complete->value(), complete->oldValue()))
        refuse(WhoChangesComplete());

    // A failure reading the bounds stops the save and reaches whoever asked for it.
    dsetBoundHours->setParameters({taskId});
    dsetBoundHours->openOrRequery();
    const Field *first = dsetBoundHours->fieldByName(QStringLiteral("FIRSTDATE"));
    const Field *last = dsetBoundHours->fieldByName(QStringLiteral("LASTDATE"));

    if (isSet(issuedAt) && !first->isNull() && first->asDate() < asDay(issuedAt))
        refuse(QStringLiteral("Issued date cannot be later than existing timesheet information!"));
    if (isSet(completedAt) && !last->isNull() && last->asDate() > asDay(completedAt))
        refuse(QStringLiteral("Completion date cannot be earlier than existing timesheet information!"));
    if (isSet(completedAt) && isSet(issuedAt) && asDay(issuedAt) > asDay(completedAt))
        refuse(QStringLiteral("Completion date cannot be earlier than date issued!"));

    // Not filled in for whoever may not change it: the server would refuse that too.
    if (complete->isNull() && mayComplete)
        complete->setValue(0);
}

void TdmMain::TaskAfterPost()
{
    refreshTotals();
}

TaskStateFlags TdmMain::TaskState(int taskId)
{
    return guarded([&] {
        TaskStateFlags state;
        if (!lookupTaskAttribs(taskId))
            return state;
        const Field *estimate = TaskAttribs->fieldByName(QStringLiteral("TSK_ESTIMATEDATE"));
        state.approved = !TaskAttribs->fieldByName(QStringLiteral("TSK_COMPLETEDATE"))->isNull();
        state.assigned = TaskAttribs->fieldByName(QStringLiteral("TSK_CURASSIGNID"))->asInteger() > 0;
        // No estimate reads as the earliest date: such a task is always late.
        state.overdue = !state.approved && (estimate->isNull() || QDateTime::currentDateTime() > estimate->asDateTime());
        return state;
    }, TaskStateFlags{});
}
