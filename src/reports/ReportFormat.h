#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// How report cells write values: in the user's locale, NULL as nothing.
namespace ReportFormat {
// A day from a date, a date-time or the ISO text SQLite answers for aggregates.
QDate dayOf(const QVariant &value);
QString shortDate(const QVariant &value);
// The shortest general form: 8, 1.5, 0.25.
QString general(const QVariant &value);
// At least one decimal (3.0, 25.5) and every further one the value has (12.75),
// so a total is never shorter than the hours it adds up.
QString total(double value);
QString integer(const QVariant &value);
} // namespace ReportFormat
