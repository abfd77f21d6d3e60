#include "ui/review/ReviewList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int TaskIdRole = Qt::UserRole;
constexpr int DueRole = Qt::UserRole + 1;

QChar foldAZ(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
}

bool lessByColumn(const QTreeWidgetItem &a, const QTreeWidgetItem &b, int column)
{
    switch (column) {
    case ReviewList::ColTick:
        return !ReviewList::isTicked(&a) && ReviewList::isTicked(&b);
    case ReviewList::ColDue: {
        // A row without a due date comes first, as if due on the earliest day.
        const QDate x = a.data(ReviewList::ColDue, DueRole).toDate();
        const QDate y = b.data(ReviewList::ColDue, DueRole).toDate();
        if (!x.isValid() || !y.isValid())
            return !x.isValid() && y.isValid();
        return x < y;
    }
    default:
        return compareFolded(a.text(column), b.text(column)) < 0;
    }
}

// Compares by the list's sort column; QTreeWidget sorts stably, so rows that
// compare equal keep the order in which they were added.
class TaskItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        const auto *list = qobject_cast<const ReviewList *>(treeWidget());
        return lessByColumn(*this, other, list ? list->sortColumn() : 0);
    }
};

class LookDelegate : public QStyledItemDelegate
{
public:
    LookDelegate(ReviewList *list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A tick the user cannot change is drawn greyed, the rest of the row as usual.
        if (index.column() == ReviewList::ColTick && index.data(Qt::CheckStateRole).isValid()
            && !(index.flags() & Qt::ItemIsUserCheckable)) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled); // styles that paint from the palette alone
        }
        if (!m_list->lookOf)
            return;
        const int taskId = index.siblingAtColumn(0).data(TaskIdRole).toInt();
        if (taskId == 0)
            return;
        switch (m_list->lookOf(taskId)) {
        case RowLook::Overdue:
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, Qt::red);
            break;
        case RowLook::Unassigned:
            option->palette.setColor(QPalette::Text, Qt::blue);
            break;
        case RowLook::Normal:
            break;
        }
    }

private:
    ReviewList *m_list;
};

} // namespace

int compareFolded(const QString &a, const QString &b)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const ushort x = foldAZ(a.at(i)).unicode(), y = foldAZ(b.at(i)).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

ReviewList::ReviewList(const QString &name, const QString &tickCaption, QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(name);
    setColumnCount(ColumnCount);
    setHeaderLabels({tickCaption, QStringLiteral("Due to"), QStringLiteral("Project"), QStringLiteral("Group"),
                     QStringLiteral("Part"), QStringLiteral("Task")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new LookDelegate(this));

    const double scale = logicalDpiX() / 96.0;
    const int widths[ColumnCount] = {38, 70, 50, 80, 80, 200};
    for (int c = 0; c < ColumnCount; ++c)
        setColumnWidth(c, qRound(widths[c] * scale));
    // Wide enough for the tick's caption and for a whole date in the short
    // format of any locale, drawn bold when overdue.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QString longest = QLocale().toString(QDate(2000, 12, 28), QLocale::ShortFormat);
    const int margin = qRound(12 * scale);
    setColumnWidth(ColTick, qMax(columnWidth(ColTick), header()->fontMetrics().horizontalAdvance(tickCaption) + margin));
    setColumnWidth(ColDue, qMax(columnWidth(ColDue), boldMetrics.horizontalAdvance(longest) + margin));
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { emit columnClicked(column); });
}

QTreeWidgetItem *ReviewList::addTask(int taskId, bool ticked, const QDate &due, const QStringList &names,
                                     const QString &locked)
{
    auto *item = new TaskItem();
    // A locked row can still be selected and located.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (locked.isEmpty() ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    item->setCheckState(ColTick, ticked ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(ColTick, locked);
    item->setText(ColDue, due.isValid() ? QLocale().toString(due, QLocale::ShortFormat) : QString());
    item->setData(ColDue, DueRole, due);
    // Narrow columns cut names short: the whole name shows as a tip.
    for (int i = 0; i < names.size() && ColProject + i < ColumnCount; ++i) {
        item->setText(ColProject + i, names.at(i).trimmed());
        item->setToolTip(ColProject + i, names.at(i).trimmed());
    }
    item->setData(ColTick, TaskIdRole, taskId);
    addTopLevelItem(item);
    return item;
}

void ReviewList::addTasksSorted(const std::function<void()> &add)
{
    // Rows added one by one each into its place cost a pass over the list per
    // row; one stable sort afterwards gives the same order: rows that compare
    // equal stay in the order they came.
    add();
    sortByColumn(m_sortColumn);
}

void ReviewList::addNothing()
{
    auto *item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setText(ColTick, QStringLiteral("Nothing"));
    addTopLevelItem(item);
    item->setFirstColumnSpanned(true);
}

int ReviewList::taskIdOf(const QTreeWidgetItem *item)
{
    return item ? item->data(ColTick, TaskIdRole).toInt() : 0;
}

bool ReviewList::isTicked(const QTreeWidgetItem *item)
{
    return item && item->data(ColTick, Qt::CheckStateRole).isValid() && item->checkState(ColTick) == Qt::Checked;
}

QList<QTreeWidgetItem *> ReviewList::rows() const
{
    QList<QTreeWidgetItem *> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out << topLevelItem(i);
    return out;
}

void ReviewList::sortByColumn(int column)
{
    m_sortColumn = column;
    sortItems(column, Qt::AscendingOrder);
}

void ReviewList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
