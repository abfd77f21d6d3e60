/*
 * Converts between field values and the text that bound controls show, choosing the rule by the
 * field's kind; with no field the kind is Unknown and plain string conversion applies. display
 * shows NULL as an empty string and does not throw. parse trims the text, turns an empty text into
 * NULL, and throws DbError through refuse when the text does not fit the kind, with a message
 * naming the field's label.
 */
#include "ui/widgets/FieldText.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "ui/widgets/DateFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

// An invalid variant and a null one are treated alike.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

QDate parseDate(const QString &text)
{
    // The formats are tried in order, and the first that gives a valid date wins.
    const QLocale locale;
    // The pickers show four-digit years; what they show reads back too.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), shortDateFormat(locale), locale.dateFormat(QLocale::ShortFormat),
                                  locale.dateFormat(QLocale::LongFormat)}) {
        const QDate d = QDate::fromString(text, format);
        // A format without yyyy reads two-digit years in the 1900s, so one hundred years are
        // added: "05.03.24" under dd.MM.yy reads as 1924-03-05 and is returned as 2024-03-05.
        if (d.isValid()) // two-digit years read as this century, not the last
            return format.contains(QLatin1String("yyyy")) ? d : d.addYears(100);
    }
    return {};
}

[[noreturn]] void refuse(const QString &text)
{
    throw DbError(text);
}

} // namespace

namespace FieldText {

QString display(const Field *field, const QVariant &value)
{
    if (isNull(value))
        return QString();
    switch (field ? field->kind() : FieldKind::Unknown) {
    case FieldKind::Float:
        // Up to 15 significant digits: 0.1 + 0.2 shows as 0.3, and 2.5 as 2.5.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldKind::Date:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // A DateTime at exactly midnight shows as a date only.
        if (dt.time() == QTime(0, 0))
            return QLocale().toString(dt.date(), QLocale::ShortFormat);
        return QLocale().toString(dt, QLocale::ShortFormat);
    }
    case FieldKind::Blob:
        return QStringLiteral("(data)");
    default:
        return value.toString();
    }
}

QVariant parse(const Field *field, const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QVariant();
    const QString label = field ? field->label() : QString();
    switch (field ? field->kind() : FieldKind::Unknown) {
    case FieldKind::Integer: {
        bool ok = false;
        // toInt refuses "2.5" and any text after the digits.
        const int i = text.toInt(&ok);
        if (!ok)
            refuse(QStringLiteral("'%1' is not a whole number, as %2 needs.").arg(text, label));
        return i;
    }
    case FieldKind::Float: {
        bool ok = false;
        // The C locale takes only a point as decimal separator, whatever the user's locale, so
        // "2,5" fails and gets the hint below.
        const double d = QLocale::c().toDouble(text, &ok);
        if (ok)
            return d;
        if (text.contains(QLatin1Char(',')))
            refuse(QStringLiteral("'%1' is not a valid number for %2: use a point for the decimals.").arg(text, label));
        refuse(QStringLiteral("'%1' is not a valid number for %2.").arg(text, label));
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QDate d = parseDate(text);
        if (!d.isValid())
            refuse(QStringLiteral("'%1' is not a valid date for %2.").arg(text, label));
        return d;
    }
    default:
        // A size of zero or less skips the check, and blobs are never limited. Example: size 10
        // and "hello world", 11 characters after trimming, is refused.
        if (field && field->size() > 0 && text.size() > field->size() && field->kind() != FieldKind::Blob)
            refuse(QStringLiteral("%1 takes at most %2 characters.").arg(label).arg(field->size()));
        return typed;
    }
}

} // namespace FieldText
