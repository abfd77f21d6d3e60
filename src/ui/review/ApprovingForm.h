#pragma once

#include "ui/review/ReviewWindow.h"

// `frmApprove`: the tasks of the selected project reported done and not yet
// approved; ticked ones are approved with today's date.
class TfrmApprove : public ReviewWindow
{
    Q_OBJECT
public:
    explicit TfrmApprove(TdmMain *dm, QWidget *parent = nullptr);

protected:
    bool prepareQuery(Dataset &query) override;
    bool tickedOnLoad(const ReviewedTask &task) const override;
    bool pending(const ReviewedTask &task, bool ticked) const override;
    std::optional<ReviewWrite> writeFor(int taskId, const ReviewedTask &task, bool ticked) const override;
    RowLook look(const ReviewedTask &task) const override;
    QString applyQuestion() const override { return QStringLiteral("Apply approved status to tasks?"); }
};
