/*
 * Builds the errors the data layer throws, also keeping the text as UTF-8 so what() returns a
 * pointer that lives as long as the error.
 */
#include "db/DbError.h"

#include <QSqlError>

DbError::DbError(QString text, QString nativeCode)
    : m_text(std::move(text)), m_nativeCode(std::move(nativeCode)), m_utf8(m_text.toUtf8())
{
}

DbError DbError::fromSql(const QSqlError &error, const QString &context)
{
    // Picks the first non-empty text among the database's, the driver's and the context, and uses
    // a fixed message only when all three are empty.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = context.isEmpty() ? QStringLiteral("Unknown database error.") : context;
    return DbError(text, error.nativeErrorCode());
}
