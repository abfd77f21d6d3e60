#include "reports/ReportFormat.h"

#include <QDateTime>
#include <QLocale>

namespace {
QLocale numbers()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
} // namespace

QDate ReportFormat::dayOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QString ReportFormat::shortDate(const QVariant &value)
{
    const QDate d = dayOf(value);
    if (!d.isValid())
        return {};
    // The date columns are sized for numbers; a short form that spells the
    // month (the C locale's "d MMM yyyy") would be cut, so ISO 8601 instead.
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    return locale.toString(d, format.contains(QLatin1String("MMM")) ? QStringLiteral("yyyy-MM-dd") : format);
}

QString ReportFormat::general(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return numbers().toString(value.toDouble(), 'g', 15);
}

QString ReportFormat::total(double value)
{
    // Nine decimals: below them a sum of stored hours holds only rounding noise.
    const QLocale locale = numbers();
    QString text = locale.toString(value, 'f', 9);
    const QString zero = locale.zeroDigit();
    for (int i = 0; i < 8 && text.endsWith(zero); ++i)
        text.chop(zero.size());
    return text;
}

QString ReportFormat::integer(const QVariant &value)
{
    return QString::number(value.toLongLong());
}
