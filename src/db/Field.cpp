/*
 * Turns the current row's value of a field into text, dates or bytes, and moves a large object
 * between that field and a file. Loading reads the whole file before calling setValue, so a failed
 * read leaves the field unchanged. Saving goes through SafeFile::replace, so a failed write leaves
 * the old file in place.
 */
#include "db/Field.h"

#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/SafeFile.h"

#include <QFile>

QString Field::asString() const
{
    const QVariant v = value();
    // An invalid or NULL value gives an empty string, so NULL and empty text look alike here.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (m_kind) {
    case FieldKind::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly 00:00:00 prints as yyyy-MM-dd alone, since the system writes
        // whole days; any other time adds HH:mm:ss.
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // Accepts a stored date or date-time alike, dropping any time of day.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date widens to midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

void Field::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can fail after a successful open; this check keeps a partial read out of the field.
    if (file.error() != QFileDevice::NoError)
        throw DbError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    setValue(bytes);
}

void Field::saveToFile(const QString &path) const
{
    const QByteArray bytes = asBytes();
    SafeFile::replace(path, [&](QIODevice &file) {
        // A short write throws out of replace before the commit, so QSaveFile discards the
        // temporary file and the target stays as it was.
        if (file.write(bytes) != bytes.size())
            throw DbError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
        return true;
    });
}
