#include "db/EngineFailure.h"

#include <QSqlError>

namespace EngineFailure {

QString busy()
{
    return QStringLiteral("The database is busy: another user is saving a change. "
                          "Please try again in a moment; what you typed is kept.");
}

QString readOnly()
{
    return QStringLiteral("The database is read-only for you: nothing can be changed. "
                          "Ask the administrator for write access to the database.");
}

QString noAnswer(int seconds)
{
    return QStringLiteral("The database server did not answer within %1 seconds. "
                          "Check that it is running and reachable, then try again.")
        .arg(seconds);
}

namespace {

const QString kDamaged = QStringLiteral("The database file is damaged and cannot be read safely. "
                                        "Ask the administrator to restore it from a backup.");
const QString kFull = QStringLiteral("The disk that holds the database is full, so the change was not saved. "
                                     "Free some space and try again.");

bool isDelete(const QString &statement)
{
    return statement.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive);
}

QString reference(const QString &statement)
{
    return isDelete(statement)
        ? QStringLiteral("The item is still referred to by other items and cannot be deleted.")
        : QStringLiteral("The change refers to an item another user deleted meanwhile. "
                         "Refresh the view to see what is stored now.");
}

QString sqlite(const QSqlError &error, const QString &statement)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    const QString text = error.databaseText();
    if (!numeric)
        return {};
    switch (code) {
    case 5: // BUSY
    case 6: // LOCKED
        return busy();
    case 8: // READONLY
        return readOnly();
    case 13: // FULL
        return kFull;
    case 11: // CORRUPT
    case 26: // NOTADB
        return kDamaged;
    case 10: // IOERR
        return QStringLiteral("The database file could not be read or written (a disk or network failure).");
    case 19: // CONSTRAINT
        if (text.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
            return reference(statement);
        return {};
    default:
        return {};
    }
}

QString postgres(const QSqlError &error, const QString &statement)
{
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("23503"))
        return reference(statement);
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return busy();
    if (state == QLatin1String("25006"))
        return readOnly();
    if (state == QLatin1String("53100"))
        return kFull;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return QStringLiteral("The database server reports damaged data. Ask the administrator to restore it from a backup.");
    return {};
}

} // namespace

QString plainWords(Engine engine, const QSqlError &error, const QString &statement)
{
    switch (engine) {
    case Engine::SQLite:
        return sqlite(error, statement);
    case Engine::PostgreSQL:
        return postgres(error, statement);
    case Engine::None:
        break;
    }
    return {};
}

} // namespace EngineFailure
