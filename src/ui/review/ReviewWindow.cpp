/*
 * Drives a review window. Get tasks reads a query that a subclass prepares into the list and into
 * m_tasks, a record per task keyed by id. Apply turns each changeable row's tick into a
 * conditional write chosen by the subclass. m_tasks is shared by the row look, the pending check
 * and Apply; every load rebuilds it, and Apply updates only the rows it wrote. Every showing from
 * the program reloads the window, and closing only hides it after offering to apply pending ticks.
 */
#include "ui/review/ReviewWindow.h"

#include "data/MainDM.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "platform/Messages.h"
#include "platform/WaitCursor.h"
#include "ui/main/HelpContext.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Rows stop repainting while the list is rebuilt.
struct FrozenList
{
    // Updates come back on in the destructor, so every early return and the caught error in
    // GetTasks leave the list repainting again.
    explicit FrozenList(QWidget *w) : widget(w) { widget->setUpdatesEnabled(false); }
    ~FrozenList() { widget->setUpdatesEnabled(true); }
    QWidget *widget;
};
} // namespace

ReviewWindow::ReviewWindow(TdmMain *dm, const QString &name, const QString &caption, int helpContext,
                           const QString &listName, const QString &tickCaption, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dm(dm)
{
    setObjectName(name);
    setWindowTitle(caption);
    setHelpContext(this, helpContext);

    dsetTasks = new Dataset(dm->connection(), QStringLiteral("dsetTasks"), this);
    // Read only: Apply writes through a separate Command, never through this dataset.
    dsetTasks->setReadOnly(true);

    lvTasks = new ReviewList(listName, tickCaption, this);
    setHelpContext(lvTasks, helpContext);
    // The list asks the window for each row's look, which reads the records of the last load; the
    // destructor clears this again.
    lvTasks->lookOf = [this](int taskId) { return lookOf(taskId); };
    btnGetTasks = new QPushButton(QStringLiteral("&Get tasks"), this);
    btnGetTasks->setObjectName(QStringLiteral("btnGetTasks"));
    btnLocate = new QPushButton(QStringLiteral("&Locate selected"), this);
    btnLocate->setObjectName(QStringLiteral("btnLocate"));
    btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    for (QPushButton *b : {btnGetTasks, btnLocate, btnApply})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Subclasses add their own controls to this strip above the list; the list takes all spare
    // height.
    m_strip = new QHBoxLayout();
    m_strip->setSpacing(6);
    layout->addLayout(m_strip);
    layout->addWidget(lvTasks, 1);

    connect(btnGetTasks, &QPushButton::clicked, this, &ReviewWindow::btnGetTasksClick);
    connect(btnLocate, &QPushButton::clicked, this, &ReviewWindow::btnLocateClick);
    connect(btnApply, &QPushButton::clicked, this, &ReviewWindow::btnApplyClick);
    // A double click and Return both run Locate, which acts on the selected row.
    connect(lvTasks, &QTreeWidget::itemDoubleClicked, this, &ReviewWindow::btnLocateClick);
    connect(lvTasks, &ReviewList::enterPressed, this, &ReviewWindow::btnLocateClick);
    connect(lvTasks, &ReviewList::columnClicked, this, &ReviewWindow::ColumnClick);

    // Sizes are given for 96 dpi and scaled, e.g. at 144 dpi 536 by 348 becomes 804 by 522.
    const double scale = logicalDpiX() / 96.0;
    resize(qRound(536 * scale), qRound(348 * scale));
}

ReviewWindow::~ReviewWindow()
{
    // The list outlives the rows it asks about while the window is taken down.
    lvTasks->lookOf = nullptr;
}

bool ReviewWindow::HasPendingChanges() const
{
    // Only ticked rows whose record allows a change count, so pending is always asked with ticked
    // true.
    for (QTreeWidgetItem *item : lvTasks->rows()) {
        const auto it = m_tasks.constFind(ReviewList::taskIdOf(item));
        if (it != m_tasks.constEnd() && it->mayChange && ReviewList::isTicked(item) && pending(*it, true))
            return true;
    }
    return false;
}

RowLook ReviewWindow::lookOf(int taskId) const
{
    const auto it = m_tasks.constFind(taskId);
    // An id with no record draws as Normal.
    return it == m_tasks.constEnd() ? RowLook::Normal : look(*it);
}

void ReviewWindow::askToApply()
{
    // No leaves the ticks unwritten; Get tasks and every later showing reload over them.
    if (HasPendingChanges() && Messages::instance().question(windowTitle(), applyQuestion()))
        btnApplyClick();
}

void ReviewWindow::btnGetTasksClick()
{
    // Asked before the reload, since GetTasks clears the ticks Apply would write.
    askToApply();
    GetTasks();
}

void ReviewWindow::GetTasks()
{
    const WaitCursor busy;
    FrozenList frozen(lvTasks);
    lvTasks->clear();
    // Cleared before the query runs, so a refused or failed reading leaves no records behind.
    m_tasks.clear();
    try {
        dsetTasks->close();
        // Without a connection, or when the subclass declines, the query stays closed, only the
        // Nothing row shows, and Apply then does nothing.
        if (!m_dm->IsConnected() || !prepareQuery(*dsetTasks)) {
            lvTasks->addNothing();
            return;
        }
        dsetTasks->open();
        if (dsetTasks->isEmpty()) {
            lvTasks->addNothing();
            return;
        }
        // A field missing from the statement reads as an invalid QVariant instead of failing.
        auto value = [this](const char *name) {
            const Field *f = dsetTasks->findField(QString::fromLatin1(name));
            return f ? f->value() : QVariant();
        };
        lvTasks->addTasksSorted([&] {
            for (dsetTasks->first(); !dsetTasks->eof(); dsetTasks->next()) {
                const int id = value("TSK_ID").toInt();
                const QVariant may = value("MAY_CHANGE");
                // mayChange is false only for a MAY_CHANGE of 0; absent or NULL makes the task
                // changeable.
                ReviewedTask task{value("TSK_CURASSIGNID"), value("TSK_COMPLETE"),
                                  value("TSK_ESTIMATEDATE").toDate(), value("TSK_COMPLETEDATE"),
                                  !may.isValid() || may.toInt() != 0};
                // A duplicate TSK_ID replaces the earlier record while both rows stay in the list.
                m_tasks.insert(id, task);
                lvTasks->addTask(id, tickedOnLoad(task), task.due,
                                 {value("PRJ_NAME").toString(), value("GRP_NAME").toString(),
                                  value("PRT_NAME").toString(), value("TSK_DESC").toString()},
                                 task.mayChange ? QString() : lockedReason());
            }
        });
    } catch (const DbError &e) {
        // The list then holds only the rows added before the error, and no Nothing row.
        Messages::instance().error(AppInfo::title(), e.text());
    }
}

void ReviewWindow::btnApplyClick()
{
    // Nothing is written unless the last load opened the query.
    if (!dsetTasks->isOpen())
        return;
    QList<QPair<int, ReviewWrite>> writes;
    // Writes are gathered in the list's top-to-bottom order, so the message's task positions count
    // in that order.
    for (QTreeWidgetItem *item : lvTasks->rows()) {
        const int id = ReviewList::taskIdOf(item);
        const auto it = m_tasks.constFind(id);
        if (it == m_tasks.constEnd() || !it->mayChange)
            continue;
        if (std::optional<ReviewWrite> w = writeFor(id, *it, ReviewList::isTicked(item)))
            writes.append({id, *w});
    }

    // One transaction, so a long list is written at once rather than with a
    // disk flush per row; a savepoint per row keeps the rows before a failing
    // one saved, as if each had been written on its own.
    QList<QPair<int, ReviewedTask>> done;
    // tried counts rows executed before a failure, so the failing row is tried + 1; skipped counts
    // writes whose condition matched no single row.
    int skipped = 0, tried = 0;
    QString failure;
    bool undone = false;
    {
        const WaitCursor busy;
        try {
            // An error outside the per-row catch, including from the commit or from the rollback
            // to the savepoint, lands in the outer catch: undone is set and no record is updated.
            Transaction tx(*m_dm->connection());
            Command command(*m_dm->connection());
            for (const auto &[id, w] : writes) {
                // One savepoint name serves every row, as each is released or rolled back before
                // the next.
                command.execute(QStringLiteral("savepoint apply_row"));
                try {
                    const int rows = command.execute(w.sql, w.values);
                    command.execute(QStringLiteral("release savepoint apply_row"));
                    // Exactly one changed row means the task still stood as read; any other count
                    // is skipped, e.g. 0 when another console changed or deleted it.
                    if (rows == 1)
                        done.append({id, w.after});
                    else
                        ++skipped;
                    ++tried;
                } catch (const DbError &e) {
                    failure = e.text();
                    // Only this row's statement is undone; the break drops the rest and the commit
                    // keeps the rows before it.
                    command.execute(QStringLiteral("rollback to savepoint apply_row"));
                    break;
                }
            }
            tx.commit();
        } catch (const DbError &e) {
            // Not even the rows before the failure could be kept.
            failure = e.text();
            undone = true;
        }
    }
    m_skipped = undone ? 0 : skipped;
    // Only written rows take their after-state, so the pending check and look then see them as
    // written.
    if (!undone)
        for (const auto &[id, task] : done)
            m_tasks[id] = task;
    // Repaints so each row's look is asked again from the updated records.
    lvTasks->viewport()->update();

    // E.g. a failure on the third of five writes reports task 3 of 5, with two saved.
    if (undone)
        Messages::instance().error(AppInfo::title(),
                                   QStringLiteral("%1\n\nApply was undone: none of the %2 tasks was changed.")
                                       .arg(failure)
                                       .arg(writes.size()));
    else if (!failure.isEmpty())
        Messages::instance().error(AppInfo::title(),
                                   QStringLiteral("%1\n\nApply stopped at task %2 of %3; the tasks before it were "
                                                  "saved, the rest were not.")
                                       .arg(failure)
                                       .arg(tried + 1)
                                       .arg(writes.size()));
    // Shown after either error message too, but never after an undone Apply, where m_skipped is 0.
    if (m_skipped > 0)
        Messages::instance().warning(windowTitle(), skippedWarning(m_skipped));
    // Runs after every Apply that reached the writes, even when none was made.
    if (RefreshSelection)
        RefreshSelection();
}

QString ReviewWindow::skippedWarning(int skipped) const
{
    // The default warning; subclasses may give their own.
    return QStringLiteral("%1 of the ticked tasks were changed or deleted by someone else after Get tasks and were "
                          "left as they are. Press Get tasks to see them as they are now.")
        .arg(skipped);
}

void ReviewWindow::btnLocateClick()
{
    const QList<QTreeWidgetItem *> selected = lvTasks->selectedItems();
    // No selection, or the Nothing row with id 0, does nothing.
    const int id = selected.isEmpty() ? 0 : ReviewList::taskIdOf(selected.first());
    if (id != 0 && LocateTask)
        LocateTask(id);
}

void ReviewWindow::ColumnClick(int column)
{
    // A second click on the same column sorts ascending again; there is no descending order.
    lvTasks->sortByColumn(column);
}

void ReviewWindow::FormShow()
{
    GetTasks();
}

void ReviewWindow::FormClose()
{
    askToApply();
}

void ReviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, e.g. restoring from minimised; only a show by
    // the program places the window and reloads.
    if (event->spontaneous())
        return;
    if (!m_placed) {
        m_placed = true;
        // Centred on the main window the first time; later the user's place is kept.
        const QRect over = parentWidget() ? parentWidget()->window()->frameGeometry()
                                          : (screen() ? screen()->availableGeometry() : QRect());
        // An invalid rectangle, with neither parent nor screen, leaves the position as it is.
        if (over.isValid())
            move(over.center() - rect().center());
    }
    // Ticks not yet applied are lost here.
    FormShow();
}

void ReviewWindow::closeEvent(QCloseEvent *event)
{
    // Only hidden: the list and the query stay for the next showing.
    event->accept();
    hide();
    // Asked after hiding, so the question comes with the window gone; Yes still applies from the
    // kept list.
    FormClose();
}
