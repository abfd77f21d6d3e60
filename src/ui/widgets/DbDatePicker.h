#pragma once

#include <QDate>
#include <QDateEdit>

// A date picker with a drop-down calendar that tells the user's changes apart
// from the program's: setDateQuietly never reports, and a typed date is
// reported once, when the user finishes with it (Enter, leaving the box, a
// day chosen in the calendar), so one change is written back once.
class DbDatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DbDatePicker(QWidget *parent = nullptr);

    void setDateQuietly(const QDate &date);

protected:
    // Tab leaves the picker, as in the other boxes; the arrow keys move between its parts.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

signals:
    void userDateChanged(const QDate &date);

private:
    void finish();

    QDate m_reported;
    bool m_quiet = false;
};
