#pragma once

#include <QDate>
#include <QTreeWidget>

#include <functional>

// How a row of a review list is drawn.
enum class RowLook { Normal, Overdue, Unassigned };

// Ordinal comparison with only the letters a to z folded to upper case, so
// that names differing in those letters' case compare equal.
int compareFolded(const QString &a, const QString &b);

// A list of tasks in report view: a check box per row, whole-row selection,
// sorted ascending by the column last clicked, one "Nothing" row when empty.
class ReviewList : public QTreeWidget
{
    Q_OBJECT
public:
    enum Column { ColTick, ColDue, ColProject, ColGroup, ColPart, ColTask, ColumnCount };

    ReviewList(const QString &name, const QString &tickCaption, QWidget *parent = nullptr);

    // Adds a task row at the end. A row with a `locked` reason keeps its tick
    // as given: the user cannot change it, and the reason shows as its tip.
    QTreeWidgetItem *addTask(int taskId, bool ticked, const QDate &due, const QStringList &names,
                             const QString &locked = {});
    // Runs `add`, which adds rows, and leaves the list sorted by the sort column.
    void addTasksSorted(const std::function<void()> &add);
    void addNothing();

    static int taskIdOf(const QTreeWidgetItem *item); // 0 for the "Nothing" row
    static bool isTicked(const QTreeWidgetItem *item);
    // Rows from top to bottom.
    QList<QTreeWidgetItem *> rows() const;

    int sortColumn() const { return m_sortColumn; }
    // Sorts ascending by the column, as a click on its header does.
    void sortByColumn(int column);

    // Asked for every row just before it is drawn.
    std::function<RowLook(int taskId)> lookOf;

signals:
    void enterPressed();
    void columnClicked(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_sortColumn = 0;
};
