/*
 * Builds libpq's option string for a PostgreSQL connection from the connection string's SSL keys.
 * The mode is trimmed, lower-cased and checked against libpq's five modes. The root certificate
 * path is quoted for libpq and refused if it holds a ';'. Options are joined with ';', the
 * separator Qt's driver reads.
 */
#include "db/SslOptions.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QStringList>

namespace SslOptions {

namespace {

// From the weakest to the strongest.
const QStringList &modes()
{
    static const QStringList all{QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                                 QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return all;
}

// A value in libpq's quotes, so that spaces and quotes in a path survive.
QString quoted(QString value)
{
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again: C:\a'b becomes 'C:\\a\'b'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QString connectOptions(const ConnectionString &cs)
{
    QStringList options;
    if (cs.contains(kModeKey)) {
        // A value such as " Verify-Full " is accepted as verify-full.
        const QString mode = cs.value(kModeKey).trimmed().toLower();
        if (!modes().contains(mode))
            throw DbError(QStringLiteral("The %1 \"%2\" in the connection string is not one of %3 and %4.")
                              .arg(kModeKey, cs.value(kModeKey), modes().mid(0, modes().size() - 1).join(QStringLiteral(", ")),
                                   modes().constLast()));
        options << QStringLiteral("sslmode=") + mode;
    }
    const QString rootCert = cs.value(kRootCertKey).trimmed();
    if (!rootCert.isEmpty()) {
        // Qt's driver turns every ';' of the options into a space.
        if (rootCert.contains(QLatin1Char(';')))
            throw DbError(QStringLiteral("The %1 \"%2\" in the connection string holds a ';', which the PostgreSQL driver "
                                         "cannot pass on. Keep the certificate under a path without one.")
                              .arg(kRootCertKey, rootCert));
        options << QStringLiteral("sslrootcert=") + quoted(rootCert);
    }
    return options.join(QLatin1Char(';'));
}

} // namespace SslOptions
