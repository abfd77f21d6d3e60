#include "db/Dialect.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

QString isoDay(const QDate &d) { return d.toString(Qt::ISODate); }

QString isoDateTime(const QDateTime &dt)
{
    return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

// Other programs write days as "2026-06-01", "2026-06-01 00:00:00" or
// "2026-06-01T09:30:00.5+02:00"; whatever follows the day, the day is kept.
QDate parseDay(const QString &text)
{
    return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
}

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QDate day = parseDay(t);
    if (t.size() <= 10 || !day.isValid())
        return QDateTime(day, QTime(0, 0));
    QString norm = t;
    norm[10] = QLatin1Char('T');
    const QDateTime dt = QDateTime::fromString(norm.left(19), Qt::ISODate);
    if (dt.isValid())
        return dt;
    const QDateTime minutes = QDateTime::fromString(norm.left(16), Qt::ISODate);
    return minutes.isValid() ? minutes : QDateTime(day, QTime(0, 0));
}

} // namespace

QVariant Dialect::toDb(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return m_engine == Engine::SQLite ? QVariant(isoDay(value.toDate())) : value;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return toDb(QVariant(dt.date()));
        // Sent as text so no driver converts it to another time zone.
        return isoDateTime(dt);
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

QVariant Dialect::fromDb(const QVariant &value, FieldKind kind) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (kind) {
    case FieldKind::Integer:
        return value.toInt();
    case FieldKind::Float:
        return value.toDouble();
    case FieldKind::Date:
        if (value.typeId() == QMetaType::QString)
            return parseDay(value.toString());
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        return value.toDate();
    case FieldKind::DateTime:
        if (value.typeId() == QMetaType::QString)
            return parseDateTime(value.toString());
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        return value.toDateTime();
    case FieldKind::FixedText: {
        QString s = value.toString();
        int end = s.size();
        while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
            --end;
        s.truncate(end);
        return s;
    }
    case FieldKind::Text:
        return value.toString();
    case FieldKind::Blob:
        return value.toByteArray();
    case FieldKind::Unknown:
        break;
    }
    return value;
}

QString Dialect::dayOf(const QString &column) const
{
    // SQLite keeps days as text; every form another program may write starts with the day.
    if (m_engine == Engine::SQLite)
        return QStringLiteral("substr(%1, 1, 10)").arg(column);
    return QStringLiteral("cast(%1 as date)").arg(column);
}

QString Dialect::stillHolds(const QString &column, FieldKind kind, const QVariant &read, QVariantList *values) const
{
    if (!read.isValid() || read.isNull())
        return column + QStringLiteral(" is null");
    switch (kind) {
    case FieldKind::Date:
    case FieldKind::DateTime: {
        // By the day, as the value was read: "2026-06-01 00:00:00" written
        // elsewhere still holds the day "2026-06-01". A range keeps the index
        // usable on both engines.
        const QDate day = read.typeId() == QMetaType::QDateTime ? read.toDateTime().date() : read.toDate();
        if (!day.isValid())
            break;
        *values << day << day.addDays(1);
        return QStringLiteral("%1 >= :%1 and %1 < :%1").arg(column);
    }
    case FieldKind::Blob:
        // SQLite keeps a text another program stored as text, and a text never
        // equals bytes there; the bytes are what was read.
        if (m_engine == Engine::SQLite) {
            *values << read;
            return QStringLiteral("cast(%1 as blob) = :%1").arg(column);
        }
        break;
    case FieldKind::FixedText:
        // Read back without its padding; SQLite keeps the padding others wrote.
        if (m_engine == Engine::SQLite) {
            *values << read;
            return QStringLiteral("rtrim(%1, ' ') = :%1").arg(column);
        }
        break;
    default:
        break;
    }
    *values << read;
    return QStringLiteral("%1 = :%1").arg(column);
}

FieldKind Dialect::kindOfMetaType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    case QMetaType::QString:
        return FieldKind::Text;
    default:
        return FieldKind::Unknown;
    }
}
