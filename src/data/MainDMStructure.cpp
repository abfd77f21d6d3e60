#include "data/MainDM.h"

void TdmMain::setupStructure()
{
    // Rows come in creation order: PostgreSQL would otherwise move a renamed row to the end.
    Groups->setSql(QStringLiteral("select * from GROUPS where GRP_PROJECTID = :ProjectID order by GRP_ID"));
    Groups->defineField(QStringLiteral("GRP_ID"))->readOnly = true;
    Groups->defineField(QStringLiteral("GRP_NAME"));

    Parts->setSql(QStringLiteral("select * from PARTS where PRT_GROUPID = :GroupID order by PRT_ID"));
    Parts->defineField(QStringLiteral("PRT_ID"))->readOnly = true;
    Parts->defineField(QStringLiteral("PRT_NAME"));

    // The statement is composed by OpenTasks.
    Tasks->defineField(QStringLiteral("TSK_ID"))->readOnly = true;
    Tasks->defineField(QStringLiteral("TSK_DESC"));
    Tasks->defineField(QStringLiteral("TSK_COMPLETEDATE"));

    TaskAttribs->setSql(QStringLiteral("select GRP_PROJECTID, TSK_TYPEID, TSK_CURASSIGNID,\n"
                                       "TSK_COMPLETEDATE, TSK_ESTIMATEDATE\n"
                                       "from GROUPS, PARTS, TASKS\n"
                                       "where PRT_GROUPID = GRP_ID\n"
                                       "and TSK_PARTID = PRT_ID\n"
                                       "and TSK_ID = :TaskID"));
    TaskAttribs->setReadOnly(true);
}

// --- Listings ------------------------------------------------------------------

Dataset *TdmMain::OpenProjects()
{
    m_projectId = 0;
    m_managed = false;
    return guarded([this] {
        Projects->openOrRequery();
        return Projects;
    }, static_cast<Dataset *>(nullptr));
}

Dataset *TdmMain::OpenGroups(int projectId)
{
    if (!IsConnected())
        return nullptr;
    m_projectId = projectId;
    m_managed = false;
    guarded([&] {
        Groups->setParameters({projectId});
        Groups->openOrRequery();
        Managers->close();
        Managers->setFilter(QStringLiteral("PM_PROJECTID = %1").arg(projectId));
        Managers->setFiltered(true);
        Managers->open();
        return true;
    }, false);
    return Groups->isOpen() ? Groups : nullptr;
}

Dataset *TdmMain::OpenParts(int groupId)
{
    return openListing(Parts, {groupId});
}

Dataset *TdmMain::OpenTasks(int partId)
{
    if (!IsConnected())
        return nullptr;
    Tasks->close();
    QStringList lines;
    lines << QStringLiteral("select TSK_ID, TSK_DESC, TSK_COMPLETEDATE from TASKS where TSK_PARTID =") + QString::number(partId);
    if (!m_includeCompleted)
        lines << QStringLiteral("and TSK_COMPLETEDATE is null");
    // The entries go into the statement's text: only whole numbers may.
    QStringList types;
    for (const QString &entry : std::as_const(m_typeFilter)) {
        bool ok = false;
        const int id = entry.trimmed().toInt(&ok);
        if (ok)
            types << QString::number(id);
    }
    if (!types.isEmpty()) {
        lines << QStringLiteral("and (TSK_TYPEID in (");
        for (int i = 0; i < types.size(); ++i)
            lines << types[i] + (i + 1 < types.size() ? QStringLiteral(",") : QStringLiteral(") or TSK_TYPEID is null)"));
    }
    Tasks->setSql(lines.join(QLatin1Char('\n')));
    return openListing(Tasks, {});
}

// --- Creating ----------------------------------------------------------------------
// The engine answers the identity of this very insert, so two consoles adding
// equal names at once each learn their own row.

int TdmMain::CreateProject(const QString &name)
{
    int id = 0;
    // Whoever creates a project is its first manager; without that row the
    // project would be everybody's, so both rows are written or neither.
    const bool ok = inTransaction([&] {
        id = int(m_command.executeInsert(QStringLiteral("insert into PROJECTS (PRJ_NAME) values (:PrjName)"), {name},
                                         QStringLiteral("PRJ_ID")));
        m_command.execute(QStringLiteral("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:ProjectID, :UserID)"),
                          {id, m_userId});
    });
    return ok ? id : 0;
}

int TdmMain::CreateGroup(int projectId, const QString &name)
{
    return guarded([&] {
        return int(m_command.executeInsert(
            QStringLiteral("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:ProjectID, :GrpName)"), {projectId, name},
            QStringLiteral("GRP_ID")));
    }, 0);
}

int TdmMain::CreatePart(int groupId, const QString &name)
{
    return guarded([&] {
        return int(m_command.executeInsert(QStringLiteral("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:GroupID, :PrtName)"),
                                           {groupId, name}, QStringLiteral("PRT_ID")));
    }, 0);
}

int TdmMain::CreateTask(int partId, const QString &name)
{
    const QDate today = QDate::currentDate();
    return guarded([&] {
        return int(m_command.executeInsert(
            QStringLiteral("insert into TASKS (TSK_COMPLETE, TSK_PARTID, TSK_DESC, TSK_ISSUEDATE, TSK_ESTIMATEDATE, "
                           "TSK_ISSUEDPERSONID) values (0, :PartID, :TskName, :IssueDate, :EstimateDate, :IssuedBy)"),
            {partId, name, today, today, m_userId > 0 ? QVariant(m_userId) : QVariant()}, QStringLiteral("TSK_ID")));
    }, 0);
}

// --- Renaming ------------------------------------------------------------------------

bool TdmMain::renameRow(const QString &sql, int id, const QString &newName)
{
    return guarded([&] {
        m_command.execute(sql, {newName, id});
        return true;
    }, false);
}

bool TdmMain::RenameProject(int id, const QString &newName)
{
    return renameRow(QStringLiteral("update PROJECTS set PRJ_NAME=:NewName where PRJ_ID=:ID"), id, newName);
}

bool TdmMain::RenameGroup(int id, const QString &newName)
{
    return renameRow(QStringLiteral("update GROUPS set GRP_NAME=:NewName where GRP_ID=:ID"), id, newName);
}

bool TdmMain::RenamePart(int id, const QString &newName)
{
    return renameRow(QStringLiteral("update PARTS set PRT_NAME=:NewName where PRT_ID=:ID"), id, newName);
}

bool TdmMain::RenameTask(int id, const QString &newName)
{
    return renameRow(QStringLiteral("update TASKS set TSK_DESC=:NewName where TSK_ID=:ID"), id, newName);
}

// --- Deleting ----------------------------------------------------------------------------
// Children before parents, in one transaction: a failure (a booking still
// refers to a task, say) leaves the whole branch as it was.

bool TdmMain::DeleteProject(int id)
{
    const QString n = QString::number(id);
    return inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID in (select TSK_ID from TASKS, PARTS, GROUPS "
                                         "where TSK_PARTID = PRT_ID and   PRT_GROUPID = GRP_ID and   GRP_PROJECTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from TASKS where TSK_PARTID in (select PRT_ID from PARTS, GROUPS "
                                         "where PRT_GROUPID = GRP_ID and   GRP_PROJECTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from PARTS where PRT_GROUPID in (select GRP_ID from GROUPS where   GRP_PROJECTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from GROUPS where GRP_PROJECTID=:ProjectID"), {id});
        m_command.execute(QStringLiteral("delete from PROJECTS where PRJ_ID=") + n);
    });
}

bool TdmMain::DeleteGroup(int id)
{
    const QString n = QString::number(id);
    return inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID in (select TSK_ID from TASKS, PARTS "
                                         "where TSK_PARTID = PRT_ID and   PRT_GROUPID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from TASKS where TSK_PARTID in (select PRT_ID from PARTS where PRT_GROUPID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from PARTS where PRT_GROUPID=%1").arg(n));
        m_command.execute(QStringLiteral("delete from GROUPS where GRP_ID=%1").arg(n));
    });
}

bool TdmMain::DeletePart(int id)
{
    const QString n = QString::number(id);
    return inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID in (select TSK_ID from TASKS where TSK_PARTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from TASKS where TSK_PARTID=%1").arg(n));
        m_command.execute(QStringLiteral("delete from PARTS where PRT_ID=%1").arg(n));
    });
}

bool TdmMain::DeleteTask(int id)
{
    return inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID =:TaskID"), {id});
        m_command.execute(QStringLiteral("delete from TASKS where TSK_ID=:TaskID"), {id});
    });
}

// --- Reference checks ------------------------------------------------------------------------

std::optional<int> TdmMain::referenceCount(const QString &sql, int id)
{
    return guarded([&]() -> std::optional<int> { return m_command.selectValue(sql, {id}).toInt(); }, std::nullopt);
}

namespace {
// A failed count answers false: what may be referred to is kept.
bool nothingRefers(const std::optional<int> &count) { return count && *count <= 0; }
} // namespace

bool TdmMain::CanDeleteProject(int id)
{
    return nothingRefers(referenceCount(
        QStringLiteral("select count(*) from HOURS, TASKS, PARTS, GROUPS, PROJECTS where HOR_TASKID = TSK_ID and "
                       "TSK_PARTID = PRT_ID and PRT_GROUPID = GRP_ID and GRP_PROJECTID = PRJ_ID and PRJ_ID=:ProjectID"), id));
}

bool TdmMain::CanDeleteGroup(int id)
{
    return nothingRefers(referenceCount(
        QStringLiteral("select count(*) from HOURS, TASKS, PARTS, GROUPS where HOR_TASKID = TSK_ID and TSK_PARTID = PRT_ID "
                       "and PRT_GROUPID = GRP_ID and GRP_ID=:GroupID"), id));
}

bool TdmMain::CanDeletePart(int id)
{
    return nothingRefers(referenceCount(
        QStringLiteral("select count(*) from HOURS, TASKS, PARTS where HOR_TASKID = TSK_ID and TSK_PARTID = PRT_ID and PRT_ID=:PartID"), id));
}

bool TdmMain::CanDeleteTask(int id)
{
    return nothingRefers(referenceCount(QStringLiteral("select count(*) from HOURS where HOR_TASKID=:TaskID"), id));
}

std::optional<int> TdmMain::bookingsOfPerson(int personId)
{
    return referenceCount(QStringLiteral("select count(*) from HOURS where HOR_PERSONID=:PersonID"), personId);
}

bool TdmMain::CanDeletePerson(int personId)
{
    return nothingRefers(bookingsOfPerson(personId));
}

bool TdmMain::CanDeleteType(int typeId)
{
    return nothingRefers(referenceCount(QStringLiteral("select count(*) from TASKS where TSK_TYPEID=:TypeID"), typeId));
}

// --- Locating a task ---------------------------------------------------------------------------

bool TdmMain::lookupTaskAttribs(int taskId)
{
    TaskAttribs->setParameters({taskId});
    TaskAttribs->openOrRequery();
    return !TaskAttribs->isEmpty();
}

int TdmMain::ProjectOfTask(int taskId)
{
    return guarded([&] {
        return lookupTaskAttribs(taskId) ? TaskAttribs->fieldByName(QStringLiteral("GRP_PROJECTID"))->asInteger() : 0;
    }, 0);
}

bool TdmMain::AddTaskTypeToFilter(int taskId)
{
    if (m_typeFilter.isEmpty())
        return false; // every type is listed already
    return guarded([&] {
        if (!lookupTaskAttribs(taskId))
            return false;
        const Field *type = TaskAttribs->fieldByName(QStringLiteral("TSK_TYPEID"));
        if (type->isNull())
            return false;
        const QString id = QString::number(type->asInteger());
        if (m_typeFilter.contains(id))
            return false;
        m_typeFilter << id;
        return true;
    }, false);
}
