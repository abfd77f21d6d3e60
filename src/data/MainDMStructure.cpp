/*
 * Sets up the tree's datasets and serves its levels (projects, groups, parts, tasks) both as one
 * dataset per level and as a single batched load, and validates names, creates rows, deletes
 * branches and checks for bookings that still refer to a row. Almost every database call runs
 * inside guarded, whose second argument is the answer when the call fails; nothingRefers, for one,
 * relies on a failed count coming back empty. OpenGroups sets m_projectId and refilters Managers,
 * and LoadProjectTree goes through it, so loading a tree changes that state too. The per-level
 * task listing and the batched load both append taskFilterLines, so m_includeCompleted and
 * m_typeFilter rule both.
 */
#include "data/MainDM.h"

#include "db/DbError.h"
#include "db/Values.h"
#include "platform/Messages.h"

void TdmMain::setupStructure()
{
    // Rows come in creation order: PostgreSQL would otherwise move a renamed row to the end.
    Groups->setSql(QStringLiteral("select * from GROUPS where GRP_PROJECTID = :ProjectID order by GRP_ID"));
    // The id comes from the engine's identity on insert, so the dataset never edits it.
    Groups->defineField(QStringLiteral("GRP_ID"))->readOnly = true;
    Groups->defineField(QStringLiteral("GRP_NAME"));

    Parts->setSql(QStringLiteral("select * from PARTS where PRT_GROUPID = :GroupID order by PRT_ID"));
    Parts->defineField(QStringLiteral("PRT_ID"))->readOnly = true;
    Parts->defineField(QStringLiteral("PRT_NAME"));

    // The statement is composed by OpenTasks.
    Tasks->defineField(QStringLiteral("TSK_ID"))->readOnly = true;
    Tasks->defineField(QStringLiteral("TSK_DESC"));
    Tasks->defineField(QStringLiteral("TSK_COMPLETEDATE"));

    // Walks from one task up through its part to its group, giving the task's project along with
    // its type, assignee and dates; lookupTaskAttribs reruns it for each task id.
    TaskAttribs->setSql(QStringLiteral("select GRP_PROJECTID, TSK_TYPEID, TSK_CURASSIGNID,\n"
                                       "TSK_COMPLETEDATE, TSK_ESTIMATEDATE\n"
                                       "from GROUPS, PARTS, TASKS\n"
                                       "where PRT_GROUPID = GRP_ID\n"
                                       "and TSK_PARTID = PRT_ID\n"
                                       "and TSK_ID = :TaskID"));
    // Only read by lookups, never posted.
    TaskAttribs->setReadOnly(true);
}

// --- Listings ------------------------------------------------------------------

Dataset *TdmMain::OpenProjects()
{
    // At the projects level no project is chosen, so the current project and the managed flag are
    // cleared before listing.
    m_projectId = 0;
    m_managed = false;
    return guarded([this] {
        Projects->openOrRequery();
        return Projects;
    }, static_cast<Dataset *>(nullptr));
}

Dataset *TdmMain::OpenGroups(int projectId)
{
    // Answers null without touching the current project when there is no connection.
    if (!IsConnected())
        return nullptr;
    m_projectId = projectId;
    m_managed = false;
    guarded([&] {
        Groups->setParameters({projectId});
        Groups->openOrRequery();
        // Managers is closed, refiltered to this project and reopened, so its rows describe only
        // the chosen project; the filter holds a plain number.
        Managers->close();
        Managers->setFilter(QStringLiteral("PM_PROJECTID = %1").arg(projectId));
        Managers->setFiltered(true);
        Managers->open();
        return true;
    }, false);
    // The guarded answer is dropped: whether Groups is open decides, so a failure after Groups
    // opened (in Managers, say) still returns Groups.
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
    // Closed first because its statement is replaced for every part.
    Tasks->close();
    QStringList lines;
    // The id goes into the text as a number, so partId 7 gives "... where TSK_PARTID =7", followed
    // by the filter lines.
    lines << QStringLiteral("select TSK_ID, TSK_DESC, TSK_COMPLETEDATE from TASKS where TSK_PARTID =") + QString::number(partId);
    lines << taskFilterLines();
    Tasks->setSql(lines.join(QLatin1Char('\n')));
    return openListing(Tasks, {});
}

QStringList TdmMain::taskFilterLines() const
{
    QStringList lines;
    // Without completed tasks, only rows with no completion date are listed.
    if (!m_includeCompleted)
        lines << QStringLiteral("and TSK_COMPLETEDATE is null");
    // The entries go into the statement's text: only whole numbers may.
    QStringList types;
    // Entries that are not whole numbers are dropped silently; " 5" is trimmed and kept.
    for (const QString &entry : std::as_const(m_typeFilter)) {
        bool ok = false;
        const int id = entry.trimmed().toInt(&ok);
        if (ok)
            types << QString::number(id);
    }
    // With no usable entries no type condition is added, so every type is listed.
    if (!types.isEmpty()) {
        lines << QStringLiteral("and (TSK_TYPEID in (");
        for (int i = 0; i < types.size(); ++i)
            lines << types[i] + (i + 1 < types.size() ? QStringLiteral(",") : QStringLiteral(") or TSK_TYPEID is null)"));
    }
    return lines;
}

// --- The whole tree at once ----------------------------------------------------------
// One statement per level instead of one per group and per part: on a server
// a few milliseconds away that is the difference between a blink and seconds.

namespace {
QDateTime toDateTime(const QVariant &v)
{
    // A missing or null value gives an invalid date-time, which callers read as no date.
    if (!v.isValid() || v.isNull())
        return {};
    // A bare date is taken at midnight.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString text = v.toString();
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid())
        return dt;
    // Text that is not a full ISO date-time is tried once more as a date from its first ten
    // characters; failing that, no date.
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Columns: completion date, assignee, due date, from `first` on.
TaskFacts factsOf(const ResultSet &rs, int first)
{
    TaskFacts f;
    f.approved = rs.value(first).isValid();
    // A null or zero assignee reads as 0 and so as unassigned.
    f.assigned = rs.value(first + 1).toInt() > 0;
    f.due = toDateTime(rs.value(first + 2));
    return f;
}

// The shared tail for all tasks of one project; callers put their own select before it, may append
// filter lines, and bind :ProjectID.
const QString kProjectTasks = QStringLiteral("from TASKS, PARTS, GROUPS\n"
                                             "where TSK_PARTID = PRT_ID\n"
                                             "and PRT_GROUPID = GRP_ID\n"
                                             "and GRP_PROJECTID = :ProjectID");
} // namespace

std::optional<ProjectTreeRows> TdmMain::LoadProjectTree(int projectId)
{
    // Goes through OpenGroups, so the current project and the Managers filter change as a side
    // effect, and an unconnected or failed listing answers nullopt.
    Dataset *groups = OpenGroups(projectId);
    if (!groups)
        return std::nullopt;
    return guarded([&]() -> std::optional<ProjectTreeRows> {
        ProjectTreeRows rows;
        const Field *gid = groups->fieldByName(QStringLiteral("GRP_ID"));
        const Field *gname = groups->fieldByName(QStringLiteral("GRP_NAME"));
        rows.groups.reserve(groups->recordCount());
        for (groups->first(); !groups->eof(); groups->next())
            rows.groups.append({gid->asInteger(), 0, gname->asString(), {}});
        // With no groups there can be no parts or tasks, so the further statements are skipped.
        if (rows.groups.isEmpty())
            return rows;

        // All parts of the project in one statement, in creation order like the per-part listing.
        ResultSet parts = m_command.open(QStringLiteral("select PRT_ID, PRT_GROUPID, PRT_NAME\n"
                                                        "from PARTS, GROUPS\n"
                                                        "where PRT_GROUPID = GRP_ID\n"
                                                        "and GRP_PROJECTID = :ProjectID\n"
                                                        "order by PRT_ID"),
                                         {projectId});
        while (parts.next())
            rows.parts.append({parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toString(), {}});
        if (rows.parts.isEmpty())
            return rows;

        QStringList lines;
        // The three columns from TSK_COMPLETEDATE on are what factsOf reads from index 3; the
        // filter lines keep the tree in step with OpenTasks.
        lines << QStringLiteral("select TSK_ID, TSK_PARTID, TSK_DESC, TSK_COMPLETEDATE, TSK_CURASSIGNID, TSK_ESTIMATEDATE")
              << kProjectTasks << taskFilterLines() << QStringLiteral("order by TSK_ID");
        ResultSet tasks = m_command.open(lines.join(QLatin1Char('\n')), {projectId});
        while (tasks.next())
            rows.tasks.append({tasks.value(0).toInt(), tasks.value(1).toInt(), tasks.value(2).toString(), factsOf(tasks, 3)});
        return rows;
    }, std::nullopt);
}

std::optional<TaskFacts> TdmMain::TaskFactsOf(int taskId)
{
    return guarded([&]() -> std::optional<TaskFacts> {
        ResultSet rs = m_command.open(QStringLiteral("select TSK_COMPLETEDATE, TSK_CURASSIGNID, TSK_ESTIMATEDATE\n"
                                                     "from TASKS where TSK_ID = :TaskID"),
                                      {taskId});
        // A task that no longer exists and a failed read both answer nullopt.
        if (!rs.next())
            return std::nullopt;
        return factsOf(rs, 0);
    }, std::nullopt);
}

std::optional<QHash<int, TaskFacts>> TdmMain::TaskFactsOfProject(int projectId)
{
    return guarded([&]() -> std::optional<QHash<int, TaskFacts>> {
        // Keyed by task id and without taskFilterLines, so completed and filtered-out tasks of the
        // project are included.
        ResultSet rs = m_command.open(
            QStringLiteral("select TSK_ID, TSK_COMPLETEDATE, TSK_CURASSIGNID, TSK_ESTIMATEDATE\n") + kProjectTasks, {projectId});
        QHash<int, TaskFacts> out;
        while (rs.next())
            out.insert(rs.value(0).toInt(), factsOf(rs, 1));
        return out;
    }, std::nullopt);
}

// --- Names ---------------------------------------------------------------------------

int TdmMain::maxNameLength(Item item)
{
    switch (item) {
    case Item::Project:
    case Item::Group:
        return 30;
    case Item::Part:
        return 80;
    case Item::Task:
        return 250;
    }
    // Reached only for a value outside the enum; a limit of 0 turns every non-blank name away.
    return 0;
}

bool TdmMain::acceptName(Item item, const QString &name) const
{
    // Checked here rather than left to the engine, whose texts name columns
    // and constraints instead of saying what to change.
    if (name.trimmed().isEmpty()) {
        // Blank also covers names made only of whitespace.
        Messages::instance().warning(AppInfo::mainCaption(), QStringLiteral("A name cannot be blank!"));
        return false;
    }
    // First, so that a pasted NUL is named as the fault rather than the length it adds to.
    try {
        Values::checkText(name);
    } catch (const DbError &e) {
        Messages::instance().warning(AppInfo::mainCaption(), e.text());
        return false;
    }
    const int max = maxNameLength(item);
    // Counted in code points, so a character outside the Basic Multilingual Plane counts once, not
    // as the two UTF-16 units QString::size would report.
    const int length = int(name.toUcs4().size());
    if (length > max) {
        Messages::instance().warning(AppInfo::mainCaption(),
                                     QStringLiteral("The name is too long: it has %1 characters, at most %2 are allowed!")
                                         .arg(length)
                                         .arg(max));
        return false;
    }
    return true;
}

QString TdmMain::itemWord(Item item)
{
    switch (item) {
    case Item::Project:
        return QStringLiteral("project");
    case Item::Group:
        return QStringLiteral("group");
    case Item::Part:
        return QStringLiteral("part");
    case Item::Task:
        return QStringLiteral("task");
    }
    return QStringLiteral("item");
}

void TdmMain::warnGone(Item item)
{
    Messages::instance().warning(AppInfo::mainCaption(),
                                 QStringLiteral("This %1 no longer exists: another user has deleted it.").arg(itemWord(item)));
}

// --- Creating ----------------------------------------------------------------------
// The engine answers the identity of this very insert, so two consoles adding
// equal names at once each learn their own row.

int TdmMain::CreateProject(const QString &name)
{
    if (!acceptName(Item::Project, name))
        return 0;
    int id = 0;
    // Whoever creates a project is its first manager; without that row the
    // project would be everybody's, so both rows are written or neither.
    const bool ok = inTransaction([&] {
        // executeInsert answers the identity written to PRJ_ID, which the manager row then refers
        // to.
        id = int(m_command.executeInsert(QStringLiteral("insert into PROJECTS (PRJ_NAME) values (:PrjName)"), {name},
                                         QStringLiteral("PRJ_ID")));
        m_command.execute(QStringLiteral("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:ProjectID, :UserID)"),
                          {id, m_userId});
    });
    // 0 stands for "not created", both for a refused name and for a failed transaction.
    return ok ? id : 0;
}

int TdmMain::CreateGroup(int projectId, const QString &name)
{
    if (!acceptName(Item::Group, name))
        return 0;
    return guarded([&] {
        return int(m_command.executeInsert(
            QStringLiteral("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:ProjectID, :GrpName)"), {projectId, name},
            QStringLiteral("GRP_ID")));
    }, 0);
}

int TdmMain::CreatePart(int groupId, const QString &name)
{
    if (!acceptName(Item::Part, name))
        return 0;
    return guarded([&] {
        return int(m_command.executeInsert(QStringLiteral("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:GroupID, :PrtName)"),
                                           {groupId, name}, QStringLiteral("PRT_ID")));
    }, 0);
}

int TdmMain::CreateTask(int partId, const QString &name)
{
    if (!acceptName(Item::Task, name))
        return 0;
    const QDate today = QDate::currentDate();
    // A new task starts at 0 percent, issued and estimated for today.
    return guarded([&] {
        return int(m_command.executeInsert(
            QStringLiteral("insert into TASKS (TSK_COMPLETE, TSK_PARTID, TSK_DESC, TSK_ISSUEDATE, TSK_ESTIMATEDATE, "
                           "TSK_ISSUEDPERSONID) values (0, :PartID, :TskName, :IssueDate, :EstimateDate, :IssuedBy)"),
            {partId, name, today, today, m_userId > 0 ? QVariant(m_userId) : QVariant()}, QStringLiteral("TSK_ID")));
    }, 0);
}

// --- Deleting ----------------------------------------------------------------------------
// Children before parents, in one transaction: a failure (a booking still
// refers to a task, say) leaves the whole branch as it was.

bool TdmMain::DeleteProject(int id)
{
    // The id goes into the text only as a number, so it can sit inside the subqueries.
    const QString n = QString::number(id);
    bool gone = false;
    const bool ok = inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID in (select TSK_ID from TASKS, PARTS, GROUPS "
                                         "where TSK_PARTID = PRT_ID and   PRT_GROUPID = GRP_ID and   GRP_PROJECTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from TASKS where TSK_PARTID in (select PRT_ID from PARTS, GROUPS "
                                         "where PRT_GROUPID = GRP_ID and   GRP_PROJECTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from PARTS where PRT_GROUPID in (select GRP_ID from GROUPS where   GRP_PROJECTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from GROUPS where GRP_PROJECTID=:ProjectID"), {id});
        // No PROJECTS row deleted means another console removed it first; the transaction still
        // commits and the call still succeeds, with a warning.
        gone = m_command.execute(QStringLiteral("delete from PROJECTS where PRJ_ID=") + n) == 0;
    });
    if (ok && gone)
        warnGone(Item::Project);
    return ok;
}

bool TdmMain::DeleteGroup(int id)
{
    const QString n = QString::number(id);
    bool gone = false;
    const bool ok = inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID in (select TSK_ID from TASKS, PARTS "
                                         "where TSK_PARTID = PRT_ID and   PRT_GROUPID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from TASKS where TSK_PARTID in (select PRT_ID from PARTS where PRT_GROUPID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from PARTS where PRT_GROUPID=%1").arg(n));
        // As with projects, a group already gone is warned about but still counts as deleted.
        gone = m_command.execute(QStringLiteral("delete from GROUPS where GRP_ID=%1").arg(n)) == 0;
    });
    if (ok && gone)
        warnGone(Item::Group);
    return ok;
}

bool TdmMain::DeletePart(int id)
{
    const QString n = QString::number(id);
    bool gone = false;
    const bool ok = inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID in (select TSK_ID from TASKS where TSK_PARTID=%1)").arg(n));
        m_command.execute(QStringLiteral("delete from TASKS where TSK_PARTID=%1").arg(n));
        // A part already gone is warned about after the commit.
        gone = m_command.execute(QStringLiteral("delete from PARTS where PRT_ID=%1").arg(n)) == 0;
    });
    if (ok && gone)
        warnGone(Item::Part);
    return ok;
}

bool TdmMain::DeleteTask(int id)
{
    bool gone = false;
    const bool ok = inTransaction([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_TASKID =:TaskID"), {id});
        // Zero rows means another console deleted the task first.
        gone = m_command.execute(QStringLiteral("delete from TASKS where TSK_ID=:TaskID"), {id}) == 0;
    });
    if (ok && gone)
        warnGone(Item::Task);
    return ok;
}

// --- Reference checks ------------------------------------------------------------------------

std::optional<int> TdmMain::referenceCount(const QString &sql, int id)
{
    // A missing count value reads as 0 through toInt.
    return guarded([&]() -> std::optional<int> { return m_command.selectValue(sql, {id}).toInt(); }, std::nullopt);
}

namespace {
// A failed count answers false: what may be referred to is kept.
bool nothingRefers(const std::optional<int> &count) { return count && *count <= 0; }
} // namespace

bool TdmMain::CanDeleteProject(int id)
{
    // Counts bookings in HOURS on any task under the project, through its parts and groups.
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
    // Only bookings block a task; its attachments are deleted with it.
    return nothingRefers(referenceCount(QStringLiteral("select count(*) from HOURS where HOR_TASKID=:TaskID"), id));
}

std::optional<int> TdmMain::bookingsOfPerson(int personId)
{
    // Also used by PeopleBeforeDelete, which needs the count itself to tell a failure from
    // bookings.
    return referenceCount(QStringLiteral("select count(*) from HOURS where HOR_PERSONID=:PersonID"), personId);
}

bool TdmMain::CanDeletePerson(int personId)
{
    return nothingRefers(bookingsOfPerson(personId));
}

bool TdmMain::CanDeleteType(int typeId)
{
    // A type is blocked by tasks that use it, not by bookings.
    return nothingRefers(referenceCount(QStringLiteral("select count(*) from TASKS where TSK_TYPEID=:TypeID"), typeId));
}

// --- Locating a task ---------------------------------------------------------------------------

bool TdmMain::lookupTaskAttribs(int taskId)
{
    // Callers run this inside guarded; the answer tells whether the task still exists.
    TaskAttribs->setParameters({taskId});
    TaskAttribs->openOrRequery();
    return !TaskAttribs->isEmpty();
}

int TdmMain::ProjectOfTask(int taskId)
{
    return guarded([&] {
        // 0 when the task no longer exists or the read fails.
        return lookupTaskAttribs(taskId) ? TaskAttribs->fieldByName(QStringLiteral("GRP_PROJECTID"))->asInteger() : 0;
    }, 0);
}

bool TdmMain::AddTaskTypeToFilter(int taskId)
{
    // An empty filter lists every type, so adding one would narrow the listing instead of widening
    // it.
    if (m_typeFilter.isEmpty())
        return false; // every type is listed already
    return guarded([&] {
        if (!lookupTaskAttribs(taskId))
            return false;
        const Field *type = TaskAttribs->fieldByName(QStringLiteral("TSK_TYPEID"));
        // An untyped task already passes any type filter, so nothing is added.
        if (type->isNull())
            return false;
        const QString id = QString::number(type->asInteger());
        // True only when the filter actually grew, so an unchanged filter needs no new listing.
        if (m_typeFilter.contains(id))
            return false;
        m_typeFilter << id;
        return true;
    }, false);
}
