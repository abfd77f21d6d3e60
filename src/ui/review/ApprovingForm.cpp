/*
 * Quick-approve window built on ReviewWindow: it defines the task columns and the query, then
 * answers the base class's questions about each row. A row counts as approved when its completion
 * date is set; rows are read only for the main window's current project, done at 100 and still
 * without that date. Ticking writes today's date, unticking writes NULL, and each update carries
 * conditions so it changes the row only while the row still looks as it did when read.
 */
#include "ui/review/ApprovingForm.h"

#include "data/MainDM.h"
#include "db/Dataset.h"
#include "platform/Help.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
// prepareQuery sets :ProjectID; the date filter means every freshly read row starts unapproved.
const char *const kSelect = "select TSK_ID,\n"
                            "TSK_COMPLETE,\n"
                            "TSK_ESTIMATEDATE,\n"
                            "TSK_COMPLETEDATE,\n"
                            "PRJ_NAME,\n"
                            "GRP_NAME,\n"
                            "PRT_NAME,\n"
                            "TSK_DESC\n"
                            "from\n"
                            "TASKS, PROJECTS, GROUPS, PARTS\n"
                            "where TSK_PARTID = PRT_ID\n"
                            "and PRT_GROUPID = GRP_ID\n"
                            "and GRP_PROJECTID = PRJ_ID\n"
                            "and PRJ_ID = :ProjectID\n"
                            "and TSK_COMPLETEDATE is null\n"
                            "and TSK_COMPLETE = 100\n"
                            "order by TSK_ESTIMATEDATE desc, TSK_COMPLETEDATE desc";
} // namespace

TfrmApprove::TfrmApprove(TdmMain *dm, QWidget *parent)
    : ReviewWindow(dm, QStringLiteral("frmApprove"), QStringLiteral("Velmora - Quick approve"), Help::QuickApprove,
                   QStringLiteral("lvTasks"), QStringLiteral("Approve"), parent)
{
    for (const char *name : {"TSK_ID", "TSK_COMPLETE"})
        dsetTasks->defineField(QString::fromLatin1(name), FieldKind::Integer)->readOnly = true;
    dsetTasks->defineField(QStringLiteral("TSK_ESTIMATEDATE"), FieldKind::DateTime);
    dsetTasks->defineField(QStringLiteral("TSK_COMPLETEDATE"), FieldKind::DateTime);
    dsetTasks->defineField(QStringLiteral("PRJ_NAME"), FieldKind::Text, 30);
    dsetTasks->defineField(QStringLiteral("GRP_NAME"), FieldKind::FixedText, 30);
    dsetTasks->defineField(QStringLiteral("PRT_NAME"), FieldKind::Text, 80);
    dsetTasks->defineField(QStringLiteral("TSK_DESC"), FieldKind::Text, 250);
    dsetTasks->setSql(QString::fromLatin1(kSelect));

    m_strip->addWidget(btnGetTasks);
    m_strip->addWidget(btnLocate);
    m_strip->addStretch(1);
    m_strip->addWidget(btnApply);

    setTabOrder(lvTasks, btnGetTasks);
    setTabOrder(btnGetTasks, btnLocate);
    setTabOrder(btnLocate, btnApply);
    lvTasks->addNothing();
}

bool TfrmApprove::prepareQuery(Dataset &query)
{
    // The project selected in the main window at this moment, and only for
    // one of its managers: another project may have been chosen meanwhile.
    if (!m_dm->IsManager())
        return false;
    query.setParameter(QStringLiteral("ProjectID"), m_dm->ProjectID());
    return true;
}

bool TfrmApprove::tickedOnLoad(const ReviewedTask &task) const
{
    return task.completeDate.isValid();
}

bool TfrmApprove::pending(const ReviewedTask &task, bool ticked) const
{
    // Waiting only when ticked but not yet dated, that is, an approval that Apply still has to
    // write.
    return ticked && !task.completeDate.isValid();
}

std::optional<ReviewWrite> TfrmApprove::writeFor(int taskId, const ReviewedTask &task, bool ticked) const
{
    const bool approved = task.completeDate.isValid();
    // An unticked row never approved here has nothing to withdraw; writing NULL
    // could undo an approval another console made meanwhile.
    if (!ticked && !approved)
        return std::nullopt;
    ReviewWrite w;
    w.after = task;
    // Ticking dates the task today at midnight in after, matching the :Day value written;
    // unticking clears the date in both.
    if (ticked) {
        const QDate today = QDate::currentDate();
        w.sql = QStringLiteral("update TASKS set TSK_COMPLETEDATE = :Day where TSK_ID = :ID");
        w.values = {today, taskId};
        w.after.completeDate = QDateTime(today, QTime(0, 0));
    } else {
        w.sql = QStringLiteral("update TASKS set TSK_COMPLETEDATE = NULL where TSK_ID = :ID");
        w.values = {taskId};
        w.after.completeDate = QVariant();
    }
    // A row approved when read is updated only while its date is still the one read, so a date
    // another console changed meanwhile is left alone.
    if (approved) {
        w.sql += QStringLiteral(" and TSK_COMPLETEDATE = :Old");
        w.values << task.completeDate;
    } else {
        // Still reported done and unapproved, as Get tasks read it.
        w.sql += QStringLiteral(" and TSK_COMPLETEDATE is null and TSK_COMPLETE = 100");
    }
    return w;
}

RowLook TfrmApprove::look(const ReviewedTask &task) const
{
    // No due date counts as overdue, and a task is late from the first moment of its due day: due
    // Tuesday, it shows as overdue at Tuesday 09:00.
    const bool overdue = !task.due.isValid() || QDateTime::currentDateTime() > task.due.startOfDay();
    return overdue ? RowLook::Overdue : RowLook::Normal;
}
