#pragma once

#include <QLocale>
#include <QString>

// The locale's short date format with the year in four digits: a two-digit
// year is read back in the wrong century.
inline QString shortDateFormat(const QLocale &locale = QLocale())
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
