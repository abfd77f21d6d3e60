#include "data/MainDM.h"

#include "db/Values.h"
#include "platform/Messages.h"

#include <algorithm>
#include <optional>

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

// What the daily limit is about: whose hours, on which day, how many.
struct Entry
{
    int person = 0;
    QDate day;
    double hours = 0;
};

// The columns of an entry as entryAsStored takes them, in this order.
const char *const kEntryColumns[] = {"HOR_TASKID", "HOR_DATE", "HOR_TIME", "HOR_PERSONID", "HOR_NOTE"};

// The entry being saved as it will be stored, from the stored row `now`: the
// update writes only the columns this console changed, so the others keep
// what another console may have written meanwhile. Nothing when another
// console changed a column this one changed too.
std::optional<QVariantList> entryAsStored(const Dataset &timesheet, const QVariantList &now)
{
    QVariantList out;
    for (int i = 0; i < now.size(); ++i) {
        const Field *f = timesheet.fieldByName(QString::fromLatin1(kEntryColumns[i]));
        const QVariant read = f->oldValue(), mine = f->value();
        if (Values::same(mine, read))
            out << now.at(i);
        else if (Values::same(now.at(i), read) || Values::same(now.at(i), mine))
            out << mine;
        else
            return std::nullopt;
    }
    return out;
}

} // namespace

void TdmMain::setupTimesheet()
{
    GroupTimesheet->setSql(QString::fromLatin1(kColumns) + QStringLiteral("from PARTS, TASKS, HOURS\n"
                                                                           "where HOR_TASKID = TSK_ID\n"
                                                                           "and TSK_PARTID = PRT_ID\n"
                                                                           "and PRT_GROUPID = :GroupID\n"
                                                                           "and HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\n"
                                                                           "order by HOR_DATE desc, HOR_PERSONID, HOR_TASKID"));
    PartTimesheet->setSql(QString::fromLatin1(kColumns) + QStringLiteral("from TASKS, HOURS\n"
                                                                          "where HOR_TASKID = TSK_ID\n"
                                                                          "and TSK_PARTID = :PartID\n"
                                                                          "and HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\n"
                                                                          "order by HOR_DATE desc, HOR_PERSONID, HOR_TASKID"));
    TaskTimesheet->setSql(QString::fromLatin1(kColumns) + QStringLiteral("from HOURS\n"
                                                                          "where HOR_TASKID = :TaskID\n"
                                                                          "and HOR_DATE >= :DateFrom and HOR_DATE < :DayAfter\n"
                                                                          "order by HOR_DATE desc, HOR_PERSONID"));
    defineTimesheetFields(GroupTimesheet, People, false);
    defineTimesheetFields(PartTimesheet, People, false);
    defineTimesheetFields(TaskTimesheet, People, true);

    TaskTimesheet->afterInsert = [this](Dataset &) { TaskTimesheetAfterInsert(); };
    TaskTimesheet->afterEdit = [this](Dataset &) { TaskTimesheetAfterEdit(); };
    TaskTimesheet->beforePost = [this](Dataset &) { TaskTimesheetBeforePost(); };
    TaskTimesheet->afterPost = [this](Dataset &) { TaskTimesheetAfterPost(); };
    TaskTimesheet->canDelete = [this](Dataset &) { TaskTimesheetCanDelete(); };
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
    return openListing(GroupTimesheet, {groupId, m_dateFrom, m_dateTo.addDays(1)});
}

Dataset *TdmMain::OpenPartTimesheet(int partId)
{
    return openListing(PartTimesheet, {partId, m_dateFrom, m_dateTo.addDays(1)});
}

Dataset *TdmMain::OpenTaskTimesheet(int taskId)
{
    return openListing(TaskTimesheet, {taskId, m_dateFrom, m_dateTo.addDays(1)});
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

void TdmMain::TaskTimesheetCanDelete()
{
    // As with changing an entry: a member's own, a manager's anybody's. The
    // person as read counts, not one typed into a pending edit.
    if (TaskTimesheet->state() == Dataset::State::Insert)
        return;
    if (TaskTimesheet->fieldByName(QStringLiteral("HOR_PERSONID"))->oldValue().toInt() == m_userId || IsManager())
        return;
    Messages::instance().warning(AppInfo::title(), QStringLiteral("Only a manager of this project may delete another member's hours."));
    throw Abort::told();
}

void TdmMain::TaskTimesheetBeforePost()
{
    const Field *hours = TaskTimesheet->fieldByName(QStringLiteral("HOR_TIME"));
    const Field *note = TaskTimesheet->fieldByName(QStringLiteral("HOR_NOTE"));
    const Field *day = TaskTimesheet->fieldByName(QStringLiteral("HOR_DATE"));
    const Field *personId = TaskTimesheet->fieldByName(QStringLiteral("HOR_PERSONID"));

    // The save runs in a transaction: the message waits until it is undone.
    auto refuse = [](const QString &title, const QString &text) {
        throw Abort([title, text] { Messages::instance().warning(title, text); });
    };
    // An entry without a day, hours, a member or a note is not finished yet;
    // an empty note counts as none. Named in the grid's order and by its
    // titles; the grid keeps the entry for correction.
    QStringList missing;
    if (day->isNull())
        missing << day->label();
    if (hours->isNull())
        missing << hours->label();
    if (personId->isNull())
        missing << TaskTimesheet->fieldByName(QStringLiteral("Person"))->label();
    if (note->isNull() || note->asString().isEmpty())
        missing << note->label();
    if (!missing.isEmpty()) {
        const QString last = missing.takeLast();
        const QString what = missing.isEmpty() ? last : missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        refuse(AppInfo::mainCaption(), QStringLiteral("Please fill in the entry's %1.").arg(what));
    }
    // A negative entry would make room for more than 24 hours on the day.
    if (hours->asFloat() < 0)
        refuse(AppInfo::mainCaption(), QStringLiteral("Hours cannot be negative!"));

    const bool server = m_connection.engine() == Engine::PostgreSQL;
    const bool stored = TaskTimesheet->state() == Dataset::State::Edit;
    const int entryId = stored ? TaskTimesheet->fieldByName(QStringLiteral("HOR_ID"))->asInteger() : 0;
    // The entry as it will be stored: this console's value where it changed
    // one, the stored value where another console may have changed it.
    Entry entry{personId->asInteger(), day->asDate(), hours->asFloat()};
    QList<QPair<int, QDate>> memberDays{{entry.person, entry.day}};
    bool check = true;
    QVariant issuedAt, completedAt, others;
    bool taskThere = false;
    const bool read = guarded([&] {
        if (stored) {
            // Locked first, so no other save of this entry comes in between.
            ResultSet row = m_command.open(QStringLiteral("select HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE "
                                                          "from HOURS where HOR_ID = :ID")
                                               + (server ? QStringLiteral(" for update") : QString()),
                                           {entryId});
            if (!row.next()) {
                check = false; // deleted meanwhile: the write says so
                return true;
            }
            QVariantList now;
            for (int i = 0; i < row.columnCount(); ++i)
                now << row.value(i);
            const std::optional<QVariantList> asStored = entryAsStored(*TaskTimesheet, now);
            if (!asStored) {
                // Another console changed what this one changed too: the
                // write says so and lists the stored values; no limit's
                // message for values about to be replaced knowingly.
                check = false;
                return true;
            }
            entry = {asStored->at(3).toInt(), asStored->at(1).toDate(), asStored->at(2).toDouble()};
            memberDays = {{entry.person, entry.day}};
            const QPair<int, QDate> before{now.at(3).toInt(), now.at(1).toDate()};
            if (before != memberDays.front())
                memberDays << before;
        }
        // Bookings of one member and day wait for each other, so two consoles
        // cannot both find room on the same day; a moved entry holds both of
        // its days, taken in one order so that two moves cannot wait for each
        // other. SQLite's write lock, taken when the save began, does the same.
        if (server) {
            std::sort(memberDays.begin(), memberDays.end());
            for (const auto &memberDay : std::as_const(memberDays))
                m_command.selectValue(QStringLiteral("select pg_advisory_xact_lock(:PersonID, :Day)"),
                                      {memberDay.first, static_cast<int>(memberDay.second.toJulianDay())});
        }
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
        // The other entries of the member's day, whatever form their day was
        // written in; this entry counts with its hours as they will be stored.
        others = m_command.selectValue(QStringLiteral("select sum(HOR_TIME) from HOURS where HOR_PERSONID = :PersonID "
                                                      "and HOR_DATE >= :Day and HOR_DATE < :NextDay and HOR_ID <> :ID"),
                                       {entry.person, entry.day, entry.day.addDays(1), entryId});
        return true;
    }, false);
    if (!read)
        throw Abort::told(); // the failure was shown
    if (!check)
        return;
    if (!taskThere)
        refuse(AppInfo::title(), QStringLiteral("The hours cannot be saved: another user deleted this task meanwhile."));
    if (completedAt.isValid() && !completedAt.isNull() && entry.day > completedAt.toDate())
        refuse(AppInfo::mainCaption(), QStringLiteral("Entering date later than completion date!"));
    if (issuedAt.isValid() && !issuedAt.isNull() && issuedAt.toDate() > entry.day)
        refuse(AppInfo::mainCaption(), QStringLiteral("Entering date earlier than date issued!"));

    const double total = (others.isValid() ? others.toDouble() : 0.0) + entry.hours;
    // Hours are fractions: allow for the rounding of a sum that is exactly 24.
    if (total > 24.0 + 1e-9)
        refuse(AppInfo::title(), QStringLiteral("Trying to alocate more than 24 hours for ")
                                     + People->lookup(QStringLiteral("PRN_ID"), entry.person, QStringLiteral("PRN_NAME")).toString());
}

void TdmMain::TaskTimesheetAfterPost()
{
    refreshTotals();
}
