/*
 * Reports a user's date once per change: finish compares the date with the last one reported and
 * emits only when they differ, so an editingFinished or a calendar click that repeats the date
 * stays silent. setDateQuietly moves that baseline together with the date, so the program's own
 * changes are never reported.
 */
#include "ui/widgets/DbDatePicker.h"

#include "ui/widgets/DateFormat.h"

#include <QCalendarWidget>

DbDatePicker::DbDatePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(shortDateFormat());
    // Out-of-range years cannot be typed at all.
    setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 31));
    setDate(QDate::currentDate());
    // Today is taken as already reported, so finishing without a change reports nothing.
    m_reported = date();
    connect(this, &QDateEdit::editingFinished, this, &DbDatePicker::finish);
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] {
        // The popup sets the date after this click is handled.
        QMetaObject::invokeMethod(this, &DbDatePicker::finish, Qt::QueuedConnection);
    });
    connect(calendarWidget(), &QCalendarWidget::activated, this, [this] {
        QMetaObject::invokeMethod(this, &DbDatePicker::finish, Qt::QueuedConnection);
    });
}

void DbDatePicker::setDateQuietly(const QDate &date)
{
    m_quiet = true;
    setDate(date);
    m_reported = this->date();
    m_quiet = false;
}

void DbDatePicker::finish()
{
    if (m_quiet || date() == m_reported)
        return;
    m_reported = date();
    emit userDateChanged(m_reported);
}
