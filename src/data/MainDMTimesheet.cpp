#include "data/MainDM.h"

#include "platform/Messages.h"

namespace {

const char kColumns[] = "select HOR_ID, HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE\n";

void defineTimesheetFields(Dataset *ds, Dataset *people, bool editable)
{
    ds->defineField(QStringLiteral("HOR_ID"))->visible = false;
    Field *day = ds->defineField(QStringLiteral("HOR_DATE"));
    day->displayLabel = QStringLiteral("Day");
    Field *hours = ds->defineField(QStringLiteral("HOR_TIME"));
    hours->displayLabel = QStringLiteral("Hours");
    hours->displayWidth = 5;
    Field *person = ds->defineLookupField(QStringLiteral("Person"), QStringLiteral("HOR_PERSONID"), people,
                                          QStringLiteral("PRN_ID"), QStringLiteral("PRN_NAME"), 80);
    person->displayLabel = QStringLiteral("Person");
    person->displayWidth = 20;
    Field *note = ds->defineField(QStringLiteral("HOR_NOTE"));
    note->displayLabel = QStringLiteral("Notes");
    note->displayWidth = 28;
    Field *personId = ds->defineField(QStringLiteral("HOR_PERSONID"));
    personId->visible = false;
    Field *taskId = ds->defineField(QStringLiteral("HOR_TASKID"));
    taskId->visible = false;
    if (editable) {
        for (Field *f : {day, hours, note, personId, taskId})
            f->required = true;
    } else {
        ds->setReadOnly(true);
    }
}

} // namespace

void TdmMain::setupTimesheet()
{
    GroupTimesheet->setSql(QString::fromLatin1(kColumns) + QStringLiteral("from PARTS, TASKS, HOURS\n"
                                                                           "where HOR_TASKID = TSK_ID\n"
                                                                           "and TSK_PARTID = PRT_ID\n"
                                                                           "and PRT_GROUPID = :GroupID\n"
                                                                           "and HOR_DATE between :DateFrom and :DateTo\n"
                                                                           "order by HOR_DATE desc, HOR_PERSONID, HOR_TASKID"));
    PartTimesheet->setSql(QString::fromLatin1(kColumns) + QStringLiteral("from TASKS, HOURS\n"
                                                                          "where HOR_TASKID = TSK_ID\n"
                                                                          "and TSK_PARTID = :PartID\n"
                                                                          "and HOR_DATE between :DateFrom and :DateTo\n"
                                                                          "order by HOR_DATE desc, HOR_PERSONID, HOR_TASKID"));
    TaskTimesheet->setSql(QString::fromLatin1(kColumns) + QStringLiteral("from HOURS\n"
                                                                          "where HOR_TASKID = :TaskID\n"
                                                                          "and HOR_DATE between :DateFrom and :DateTo\n"
                                                                          "order by HOR_DATE desc, HOR_PERSONID"));
    defineTimesheetFields(GroupTimesheet, People, false);
    defineTimesheetFields(PartTimesheet, People, false);
    defineTimesheetFields(TaskTimesheet, People, true);

    TaskTimesheet->afterInsert = [this](Dataset &) { TaskTimesheetAfterInsert(); };
    TaskTimesheet->afterEdit = [this](Dataset &) { TaskTimesheetAfterEdit(); };
    TaskTimesheet->beforePost = [this](Dataset &) { TaskTimesheetBeforePost(); };
    TaskTimesheet->afterPost = [this](Dataset &) { TaskTimesheetAfterPost(); };
    // A deleted entry leaves today's total as a saved one changes it.
    TaskTimesheet->afterDelete = [this](Dataset &) { refreshTotals(); };
}

void TdmMain::SetDateRange(const QDate &a, const QDate &b)
{
    m_dateFrom = qMin(a, b);
    m_dateTo = qMax(a, b);
}

Dataset *TdmMain::OpenGroupTimesheet(int groupId)
{
    return openListing(GroupTimesheet, {groupId, m_dateFrom, m_dateTo});
}

Dataset *TdmMain::OpenPartTimesheet(int partId)
{
    return openListing(PartTimesheet, {partId, m_dateFrom, m_dateTo});
}

Dataset *TdmMain::OpenTaskTimesheet(int taskId)
{
    return openListing(TaskTimesheet, {taskId, m_dateFrom, m_dateTo});
}

void TdmMain::TaskTimesheetAfterInsert()
{
    const int assignee = Task->fieldByName(QStringLiteral("TSK_CURASSIGNID"))->asInteger();
    // A member books only on their own tasks; a manager on anybody's.
    if (assignee != m_userId && !IsManager()) {
        TaskTimesheet->cancel();
        throw Abort();
    }
    TaskTimesheet->fieldByName(QStringLiteral("HOR_PERSONID"))->setValue(assignee > 0 ? assignee : m_userId);
    TaskTimesheet->fieldByName(QStringLiteral("HOR_DATE"))->setValue(QDate::currentDate());
}

void TdmMain::TaskTimesheetAfterEdit()
{
    if (TaskTimesheet->fieldByName(QStringLiteral("HOR_PERSONID"))->asInteger() != m_userId && !IsManager()) {
        TaskTimesheet->cancel();
        throw Abort();
    }
}

void TdmMain::TaskTimesheetBeforePost()
{
    const Field *hours = TaskTimesheet->fieldByName(QStringLiteral("HOR_TIME"));
    const Field *note = TaskTimesheet->fieldByName(QStringLiteral("HOR_NOTE"));
    const Field *day = TaskTimesheet->fieldByName(QStringLiteral("HOR_DATE"));
    // An entry without hours, a note or a day is not finished yet; an empty note counts as none.
    if (hours->isNull() || note->isNull() || note->asString().isEmpty() || day->isNull())
        throw Abort();

    // The save runs in a transaction: the message waits until it is undone.
    auto refuse = [](const QString &title, const QString &text) {
        throw Abort([title, text] { Messages::instance().warning(title, text); });
    };
    // A negative entry would make room for more than 24 hours on the day.
    if (hours->asFloat() < 0)
        refuse(AppInfo::mainCaption(), QStringLiteral("Hours cannot be negative!"));

    const Field *personId = TaskTimesheet->fieldByName(QStringLiteral("HOR_PERSONID"));
    const bool server = m_connection.engine() == Engine::PostgreSQL;
    QVariant issuedAt, completedAt, stored;
    bool taskThere = false;
    const bool read = guarded([&] {
        // Bookings of one member and day wait for each other, so two consoles
        // cannot both find room on the same day. SQLite's write lock, taken
        // when the save began, does the same.
        if (server)
            m_command.selectValue(QStringLiteral("select pg_advisory_xact_lock(:PersonID, :Day)"),
                                  {personId->asInteger(), static_cast<int>(day->asDate().toJulianDay())});
        // The task's dates as stored now, not as this console read them; a
        // task being edited elsewhere is waited for.
        ResultSet task = m_command.open(QStringLiteral("select TSK_ISSUEDATE, TSK_COMPLETEDATE from TASKS where TSK_ID = :TaskID")
                                            + (server ? QStringLiteral(" for share") : QString()),
                                        {TaskTimesheet->fieldByName(QStringLiteral("HOR_TASKID"))->value()});
        taskThere = task.next();
        if (taskThere) {
            issuedAt = task.value(0);
            completedAt = task.value(1);
        }
        QVariant sum = m_command.selectValue(QStringLiteral("select sum(HOR_TIME) from HOURS where HOR_DATE = :Day and HOR_PERSONID = :PersonID"),
                                             {day->asDate(), personId->value()});
        stored = sum.isValid() ? QVariant(sum.toDouble()) : QVariant(0.0);
        return true;
    }, false);
    if (!read)
        throw Abort(); // the failure was shown
    if (!taskThere)
        refuse(AppInfo::title(), QStringLiteral("The hours cannot be saved: another user deleted this task meanwhile."));
    if (completedAt.isValid() && !completedAt.isNull() && day->asDate() > completedAt.toDate())
        refuse(AppInfo::mainCaption(), QStringLiteral("Entering date later than completion date!"));
    if (issuedAt.isValid() && !issuedAt.isNull() && issuedAt.toDate() > day->asDate())
        refuse(AppInfo::mainCaption(), QStringLiteral("Entering date earlier than date issued!"));

    double total = stored.toDouble() + hours->asFloat();
    // The sum holds the entry's stored hours only where it is stored: moved to
    // another day or member, subtracting them would make room for more than 24.
    const QVariant before = hours->oldValue();
    if (before.isValid() && !before.isNull() && day->oldValue().toDate() == day->asDate()
        && personId->oldValue().toInt() == personId->asInteger())
        total -= before.toDouble();
    // Hours are fractions: allow for the rounding of a sum that is exactly 24.
    if (total > 24.0 + 1e-9)
        refuse(AppInfo::title(), QStringLiteral("Trying to alocate more than 24 hours for ")
                                     + TaskTimesheet->fieldByName(QStringLiteral("Person"))->asString());
}

void TdmMain::TaskTimesheetAfterPost()
{
    refreshTotals();
}
