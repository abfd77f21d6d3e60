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

QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() <= 10)
        return QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    QString norm = t;
    norm[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(norm.left(19), Qt::ISODate);
    return dt;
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
            return QDate::fromString(value.toString().left(10), Qt::ISODate);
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
