#include "ui/review/ReviewWindow.h"

#include "data/MainDM.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "platform/Messages.h"
#include "ui/main/HelpContext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The hourglass for as long as the guard lives.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Rows stop repainting while the list is rebuilt.
struct FrozenList
{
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
    dsetTasks->setReadOnly(true);

    lvTasks = new ReviewList(listName, tickCaption, this);
    setHelpContext(lvTasks, helpContext);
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
    m_strip = new QHBoxLayout();
    m_strip->setSpacing(6);
    layout->addLayout(m_strip);
    layout->addWidget(lvTasks, 1);

    connect(btnGetTasks, &QPushButton::clicked, this, &ReviewWindow::btnGetTasksClick);
    connect(btnLocate, &QPushButton::clicked, this, &ReviewWindow::btnLocateClick);
    connect(btnApply, &QPushButton::clicked, this, &ReviewWindow::btnApplyClick);
    connect(lvTasks, &QTreeWidget::itemDoubleClicked, this, &ReviewWindow::btnLocateClick);
    connect(lvTasks, &ReviewList::enterPressed, this, &ReviewWindow::btnLocateClick);
    connect(lvTasks, &ReviewList::columnClicked, this, &ReviewWindow::ColumnClick);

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
    for (QTreeWidgetItem *item : lvTasks->rows()) {
        const auto it = m_tasks.constFind(ReviewList::taskIdOf(item));
        if (it != m_tasks.constEnd() && ReviewList::isTicked(item) && pending(*it, true))
            return true;
    }
    return false;
}

RowLook ReviewWindow::lookOf(int taskId) const
{
    const auto it = m_tasks.constFind(taskId);
    return it == m_tasks.constEnd() ? RowLook::Normal : look(*it);
}

void ReviewWindow::askToApply()
{
    if (HasPendingChanges() && Messages::instance().question(windowTitle(), applyQuestion()))
        btnApplyClick();
}

void ReviewWindow::btnGetTasksClick()
{
    askToApply();
    GetTasks();
}

void ReviewWindow::GetTasks()
{
    BusyCursor busy;
    FrozenList frozen(lvTasks);
    lvTasks->clear();
    m_tasks.clear();
    try {
        dsetTasks->close();
        if (!m_dm->IsConnected() || !prepareQuery(*dsetTasks)) {
            lvTasks->addNothing();
            return;
        }
        dsetTasks->open();
        if (dsetTasks->isEmpty()) {
            lvTasks->addNothing();
            return;
        }
        auto value = [this](const char *name) {
            const Field *f = dsetTasks->findField(QString::fromLatin1(name));
            return f ? f->value() : QVariant();
        };
        for (dsetTasks->first(); !dsetTasks->eof(); dsetTasks->next()) {
            const int id = value("TSK_ID").toInt();
            ReviewedTask task{value("TSK_CURASSIGNID"), value("TSK_COMPLETE"), value("TSK_ESTIMATEDATE").toDate(),
                              value("TSK_COMPLETEDATE")};
            m_tasks.insert(id, task);
            lvTasks->addTask(id, tickedOnLoad(task), task.due,
                             {value("PRJ_NAME").toString(), value("GRP_NAME").toString(), value("PRT_NAME").toString(),
                              value("TSK_DESC").toString()});
        }
    } catch (const DbError &e) {
        Messages::instance().error(AppInfo::title(), e.text());
    }
}

void ReviewWindow::btnApplyClick()
{
    if (!dsetTasks->isOpen())
        return;
    m_skipped = 0;
    int written = 0, toWrite = 0;
    QList<QPair<int, ReviewWrite>> writes;
    for (QTreeWidgetItem *item : lvTasks->rows()) {
        const int id = ReviewList::taskIdOf(item);
        const auto it = m_tasks.constFind(id);
        if (it == m_tasks.constEnd())
            continue;
        if (std::optional<ReviewWrite> w = writeFor(id, *it, ReviewList::isTicked(item)))
            writes.append({id, *w});
    }
    toWrite = int(writes.size());
    {
        BusyCursor busy;
        try {
            Command command(*m_dm->connection());
            for (const auto &[id, w] : writes) {
                if (command.execute(w.sql, w.values) == 1)
                    m_tasks[id] = w.after;
                else
                    ++m_skipped;
                ++written;
            }
        } catch (const DbError &e) {
            Messages::instance().error(
                AppInfo::title(), QStringLiteral("%1\n\nApply stopped at task %2 of %3; the tasks before it were saved, "
                                                 "the rest were not.")
                                      .arg(e.text())
                                      .arg(written + 1)
                                      .arg(toWrite));
        }
    }
    lvTasks->viewport()->update();
    if (m_skipped > 0)
        Messages::instance().warning(windowTitle(),
                                     QStringLiteral("%1 of the ticked tasks were changed or deleted by someone else "
                                                    "after Get tasks and were left as they are. Press Get tasks to "
                                                    "see them as they are now.")
                                         .arg(m_skipped));
    if (RefreshSelection)
        RefreshSelection();
}

void ReviewWindow::btnLocateClick()
{
    const QList<QTreeWidgetItem *> selected = lvTasks->selectedItems();
    const int id = selected.isEmpty() ? 0 : ReviewList::taskIdOf(selected.first());
    if (id != 0 && LocateTask)
        LocateTask(id);
}

void ReviewWindow::ColumnClick(int column)
{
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
    if (event->spontaneous())
        return;
    if (!m_placed) {
        m_placed = true;
        // Centred on the main window the first time; later the user's place is kept.
        const QRect over = parentWidget() ? parentWidget()->window()->frameGeometry()
                                          : (screen() ? screen()->availableGeometry() : QRect());
        if (over.isValid())
            move(over.center() - rect().center());
    }
    FormShow();
}

void ReviewWindow::closeEvent(QCloseEvent *event)
{
    // Only hidden: the list and the query stay for the next showing.
    event->accept();
    hide();
    FormClose();
}
