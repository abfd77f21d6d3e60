#pragma once

#include "ui/review/ReviewWindow.h"

class QComboBox;
class QLabel;

// `frmAssiments`: the unapproved tasks of every project for one member, for
// everybody or for nobody; ticks mark them done. A member who manages nothing
// sees only their own tasks. A task neither assigned to the user nor in a
// project the user manages is listed with its tick locked.
class TfrmAssiments : public ReviewWindow
{
    Q_OBJECT
public:
    explicit TfrmAssiments(TdmMain *dm, QWidget *parent = nullptr);

    void cmbPeopleChange();

    QLabel *laPeople;
    QComboBox *cmbPeople;
    ReviewList *const lvAssigments;

    static QString unassignedEntry() { return QStringLiteral("-UNASSIGNED-"); }
    static QString allEntry() { return QStringLiteral("-ALL-"); }

protected:
    void FormShow() override;
    bool prepareQuery(Dataset &query) override;
    bool tickedOnLoad(const ReviewedTask &task) const override;
    bool pending(const ReviewedTask &task, bool ticked) const override;
    std::optional<ReviewWrite> writeFor(int taskId, const ReviewedTask &task, bool ticked) const override;
    RowLook look(const ReviewedTask &task) const override;
    QString applyQuestion() const override { return QStringLiteral("Apply completion status to tasks?"); }
    QString lockedReason() const override;
    QString skippedWarning(int skipped) const override;

private:
    void fillPeople();
    void restrictToOwnTasks();
    int m_loadedIndex = -1; // the entry the list was last read for
};
