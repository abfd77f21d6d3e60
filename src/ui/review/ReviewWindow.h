#pragma once

#include "ui/review/ReviewList.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class Dataset;
class QHBoxLayout;
class QPushButton;
class TdmMain;

// What the last Get tasks read of a task, kept up to date by our own writes.
struct ReviewedTask
{
    QVariant assignee;     // TSK_CURASSIGNID, invalid when NULL
    QVariant complete;     // TSK_COMPLETE, invalid when NULL
    QDate due;             // TSK_ESTIMATEDATE, invalid when NULL
    QVariant completeDate; // TSK_COMPLETEDATE, invalid when NULL
    bool mayChange = true; // the user may change it; otherwise its tick is locked
};

// One write Apply makes for a row: the statement changes the task only while
// it still stands as read, so another console's change is never overwritten.
struct ReviewWrite
{
    QString sql;
    QVariantList values;
    ReviewedTask after; // what the task reads once written
};

// The common shape of the two review windows: a top strip with Get tasks,
// Locate and Apply over a list of tasks with ticks. Made hidden at start and
// only hidden when closed; every showing reloads the list.
class ReviewWindow : public QWidget
{
    Q_OBJECT
public:
    ~ReviewWindow() override;

    // The main window answers these; until set, Locate and Apply's refresh do nothing else.
    std::function<void(int taskId)> LocateTask;
    std::function<void()> RefreshSelection;

    // True when Apply would write a ticked row.
    bool HasPendingChanges() const;

    void btnGetTasksClick(); // asks first about pending ticks
    void GetTasks();         // reloads without asking
    void btnApplyClick();
    void btnLocateClick();
    void ColumnClick(int column);

    int SortColumn() const { return lvTasks->sortColumn(); }
    RowLook lookOf(int taskId) const;
    // How many rows the last Apply left alone because another console changed them.
    int lastSkipped() const { return m_skipped; }

    ReviewList *lvTasks;
    QPushButton *btnGetTasks;
    QPushButton *btnLocate;
    QPushButton *btnApply;

protected:
    ReviewWindow(TdmMain *dm, const QString &name, const QString &caption, int helpContext,
                 const QString &listName, const QString &tickCaption, QWidget *parent);

    // Sets the query's statement and parameters for this reading; false: do not open.
    virtual bool prepareQuery(Dataset &query) = 0;
    virtual bool tickedOnLoad(const ReviewedTask &task) const = 0;
    virtual bool pending(const ReviewedTask &task, bool ticked) const = 0;
    // The write a row needs, none when it stays as it is.
    virtual std::optional<ReviewWrite> writeFor(int taskId, const ReviewedTask &task, bool ticked) const = 0;
    virtual RowLook look(const ReviewedTask &task) const = 0;
    virtual QString applyQuestion() const = 0;
    // Why a task the user may not change cannot be ticked, shown as its tip.
    virtual QString lockedReason() const { return {}; }
    // The warning after Apply left `skipped` rows alone.
    virtual QString skippedWarning(int skipped) const;

    // Asks the apply question when ticks are pending; Yes applies them.
    void askToApply();
    virtual void FormShow();
    void FormClose();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    TdmMain *m_dm;
    Dataset *dsetTasks;
    QHBoxLayout *m_strip; // the top strip, for the windows' own controls

private:
    bool m_placed = false;
    int m_skipped = 0;
    QHash<int, ReviewedTask> m_tasks; // by TSK_ID
};
