/*
 * Assignments window built on ReviewWindow: it lists unapproved tasks of every project, filtered
 * by the entry chosen in cmbPeople; ticking a task sets its percentage to 100, and unticking one
 * at 100 sets it back to 0. FormShow fills the combo and, for non-managers, locks it to the user's
 * own entry before reading the tasks; picking another entry runs askToApply and reads again.
 * prepareQuery fills the query template with the assignee condition and the manager check, and
 * each write lands only while the task still matches what was read and the user may still change
 * it.
 */
#include "ui/review/AssigmentsForm.h"

#include "data/MainDM.h"
#include "db/Dataset.h"
#include "platform/Help.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
// %1 takes the manager check built for :Me and %2 the assignee condition; MAY_CHANGE is 1 for the
// user's own tasks and for tasks of projects the user manages.
const char *const kSelect =
    "select TSK_ID, TSK_CURASSIGNID,\n"
    "TSK_COMPLETE,\n"
    "TSK_ESTIMATEDATE,\n"
    "PRJ_NAME,\n"
    "GRP_NAME,\n"
    "PRT_NAME,\n"
    "TSK_DESC,\n"
    "case when TSK_CURASSIGNID = :Me or %1 then 1 else 0 end as MAY_CHANGE\n"
    "from\n"
    "TASKS, PROJECTS, GROUPS, PARTS\n"
    "where TSK_PARTID = PRT_ID\n"
    "and PRT_GROUPID = GRP_ID\n"
    "and GRP_PROJECTID = PRJ_ID\n"
    "and TSK_COMPLETEDATE is null\n"
    "%2\n"
    "order by TSK_ESTIMATEDATE desc, TSK_COMPLETE desc";

int completeOf(const ReviewedTask &task)
{
    // A null percentage counts as 0.
    return task.complete.isValid() ? task.complete.toInt() : 0;
}

bool overdue(const QDate &due)
{
    // Due at the start of its day: late already during that day; no date is the earliest.
    return !due.isValid() || QDateTime::currentDateTime() > due.startOfDay();
}
} // namespace

// lvAssigments is another name for the base class's lvTasks, which already exists because the base
// is built before this member.
TfrmAssiments::TfrmAssiments(TdmMain *dm, QWidget *parent)
    : ReviewWindow(dm, QStringLiteral("frmAssiments"), QStringLiteral("Velmora - Assigments"), Help::Assignments,
                   QStringLiteral("lvAssigments"), QStringLiteral("Done"), parent),
      lvAssigments(lvTasks)
{
    for (const char *name : {"TSK_ID", "TSK_CURASSIGNID", "TSK_COMPLETE"})
        dsetTasks->defineField(QString::fromLatin1(name), FieldKind::Integer)->readOnly = true;
    dsetTasks->defineField(QStringLiteral("TSK_ESTIMATEDATE"), FieldKind::DateTime);
    dsetTasks->defineField(QStringLiteral("PRJ_NAME"), FieldKind::Text, 30);
    dsetTasks->defineField(QStringLiteral("GRP_NAME"), FieldKind::FixedText, 30);
    dsetTasks->defineField(QStringLiteral("PRT_NAME"), FieldKind::Text, 80);
    dsetTasks->defineField(QStringLiteral("TSK_DESC"), FieldKind::Text, 250);
    dsetTasks->defineField(QStringLiteral("MAY_CHANGE"), FieldKind::Integer);

    laPeople = new QLabel(QStringLiteral("&Responsible person:"), this);
    laPeople->setObjectName(QStringLiteral("laPeople"));
    cmbPeople = new QComboBox(this);
    cmbPeople->setObjectName(QStringLiteral("cmbPeople"));
    cmbPeople->setMinimumContentsLength(12);
    cmbPeople->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    laPeople->setBuddy(cmbPeople);

    m_strip->addWidget(laPeople);
    m_strip->addWidget(cmbPeople);
    m_strip->addWidget(btnGetTasks);
    m_strip->addWidget(btnLocate);
    m_strip->addStretch(1);
    m_strip->addWidget(btnApply);

    setTabOrder(cmbPeople, btnGetTasks);
    setTabOrder(btnGetTasks, lvAssigments);
    setTabOrder(lvAssigments, btnLocate);
    setTabOrder(btnLocate, btnApply);

    // activated fires only on the user's choice, not on setCurrentIndex, so FormShow and
    // restrictToOwnTasks don't trigger a reload.
    connect(cmbPeople, qOverload<int>(&QComboBox::activated), this, [this] { cmbPeopleChange(); });
    lvTasks->addNothing();
}

void TfrmAssiments::fillPeople()
{
    struct Entry
    {
        QString name;
        QVariant id;
    };
    // The two special entries carry no id, which is how prepareQuery tells them from members.
    QList<Entry> entries{{unassignedEntry(), {}}, {allEntry(), {}}};
    // Read without moving the members' current row, which other windows show.
    Dataset *people = m_dm->People;
    if (people->isOpen()) {
        const Field *id = people->findField(QStringLiteral("PRN_ID"));
        const Field *name = people->findField(QStringLiteral("PRN_NAME"));
        // If either field is missing no members are added, leaving only the special entries.
        for (int row = 0; id && name && row < people->recordCount(); ++row)
            entries.append({people->valueAt(row, name).toString(), people->valueAt(row, id)});
    }
    // Case-insensitive and stable, so equal names keep their reading order; the leading hyphen
    // sorts the special entries before names starting with a letter or digit.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    cmbPeople->clear();
    for (const Entry &e : entries)
        cmbPeople->addItem(e.name, e.id);
}

void TfrmAssiments::FormShow()
{
    // Read before fillPeople clears the combo, so a manager gets back the same person by name,
    // matched case-insensitively; a name now gone gives index -1 and falls to the first entry
    // below.
    const QString remembered = cmbPeople->currentText();
    fillPeople();
    const bool manager = m_dm->IsConnected() && m_dm->IsManager();
    cmbPeople->setEnabled(manager);
    if (manager) {
        if (!remembered.isEmpty())
            cmbPeople->setCurrentIndex(cmbPeople->findText(remembered, Qt::MatchFixedString));
    } else {
        restrictToOwnTasks();
    }
    if (cmbPeople->currentIndex() < 0)
        cmbPeople->setCurrentIndex(0);
    GetTasks();
}

void TfrmAssiments::restrictToOwnTasks()
{
    cmbPeople->setEnabled(false);
    // The user's own entry is found by name, case-insensitively; with no user ID to add, own stays
    // -1 and the combo is left with no choice.
    int own = cmbPeople->findText(m_dm->User(), Qt::MatchFixedString);
    if (own < 0 && m_dm->UserID() > 0) {
        // Not in the member list read earlier: still only one's own tasks, never everybody's.
        cmbPeople->addItem(m_dm->User(), m_dm->UserID());
        own = cmbPeople->count() - 1;
    }
    cmbPeople->setCurrentIndex(own);
}

void TfrmAssiments::cmbPeopleChange()
{
    // Picking the entry the list already shows does nothing; otherwise askToApply runs before
    // GetTasks replaces the rows.
    if (cmbPeople->currentIndex() == m_loadedIndex)
        return;
    askToApply();
    GetTasks();
}

bool TfrmAssiments::prepareQuery(Dataset &query)
{
    // The project in the main window may have changed since the window was
    // shown: whoever does not manage it now lists only their own tasks.
    if (cmbPeople->isEnabled() && !m_dm->IsManager())
        restrictToOwnTasks();
    // Remembered so cmbPeopleChange can tell whether a new choice differs from what is shown.
    m_loadedIndex = cmbPeople->currentIndex();
    const QString entry = cmbPeople->currentText();
    const bool special = !cmbPeople->currentData().isValid();
    // A member who manages nothing lists their own tasks only.
    if (m_loadedIndex < 0 || (special && !cmbPeople->isEnabled()))
        return false;
    QString condition;
    // -UNASSIGNED- lists tasks without assignee, -ALL- adds no condition, and a member's entry
    // filters by the id in the combo's data, bound as :id below.
    if (entry == unassignedEntry())
        condition = QStringLiteral("and TSK_CURASSIGNID is null");
    else if (entry != allEntry())
        condition = QStringLiteral("and TSK_CURASSIGNID = :id");
    // Tasks of projects the user does not manage stay as they are unless assigned to the user.
    query.setSql(QString::fromLatin1(kSelect).arg(TdmMain::ManagesProjectOfTask(QStringLiteral("Me")), condition));
    query.setParameter(QStringLiteral("Me"), m_dm->UserID());
    if (!condition.isEmpty() && entry != unassignedEntry())
        query.setParameter(QStringLiteral("id"), cmbPeople->currentData());
    return true;
}

bool TfrmAssiments::tickedOnLoad(const ReviewedTask &task) const
{
    return completeOf(task) >= 100;
}

bool TfrmAssiments::pending(const ReviewedTask &task, bool ticked) const
{
    // Only a tick that Apply would write: a task already at 100 or more waits for nothing.
    return ticked && completeOf(task) < 100;
}

std::optional<ReviewWrite> TfrmAssiments::writeFor(int taskId, const ReviewedTask &task, bool ticked) const
{
    int value = 0;
    // Ticking a task below 100 writes 100 and unticking one at exactly 100 writes 0: a task at 60
    // ticked becomes 100, while one at 120 stays as it is either way.
    if (ticked && completeOf(task) < 100)
        value = 100;
    else if (!ticked && task.complete.isValid() && task.complete.toInt() == 100)
        value = 0;
    else
        return std::nullopt;

    // Written only while the task is still unapproved, with the assignee and
    // percentage read by Get tasks.
    ReviewWrite w;
    w.sql = QStringLiteral("update TASKS set TSK_COMPLETE = :New where TSK_ID = :ID and TSK_COMPLETEDATE is null");
    w.values = {value, taskId};
    // Values are appended in the order their placeholders appear in sql: :New, :ID, then
    // :Assignee, :Old and :Me when present.
    if (task.assignee.isValid()) {
        w.sql += QStringLiteral(" and TSK_CURASSIGNID = :Assignee");
        w.values << task.assignee;
    } else {
        w.sql += QStringLiteral(" and TSK_CURASSIGNID is null");
    }
    if (task.complete.isValid()) {
        w.sql += QStringLiteral(" and TSK_COMPLETE = :Old");
        w.values << task.complete;
    } else {
        w.sql += QStringLiteral(" and TSK_COMPLETE is null");
    }
    // Someone else's task only while the user still manages its project.
    const int me = m_dm->UserID();
    // Unassigned tasks and other people's tasks also need the manager check; for the user's own
    // task it is left out.
    if (!task.assignee.isValid() || task.assignee.toInt() != me) {
        w.sql += QStringLiteral(" and ") + TdmMain::ManagesProjectOfTask(QStringLiteral("Me"));
        w.values << me;
    }
    w.after = task;
    // after is the row as the update will leave it.
    w.after.complete = value;
    return w;
}

QString TfrmAssiments::lockedReason() const
{
    return TdmMain::WhoChangesComplete();
}

QString TfrmAssiments::skippedWarning(int skipped) const
{
    return QStringLiteral("%1 of the ticked tasks were changed or deleted by someone else after Get tasks, or are no "
                          "longer yours to change, and were left as they are. Press Get tasks to see them as they "
                          "are now.")
        .arg(skipped);
}

RowLook TfrmAssiments::look(const ReviewedTask &task) const
{
    // Overdue wins over unassigned; an assignee of 0 counts as none.
    if (overdue(task.due))
        return RowLook::Overdue;
    if (!task.assignee.isValid() || task.assignee.toInt() == 0)
        return RowLook::Unassigned;
    return RowLook::Normal;
}
