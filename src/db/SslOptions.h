#pragma once

#include <QString>
#include <QStringList>

class ConnectionString;

// The encryption a PostgreSQL connection string asks for: `SSL Mode` and
// `SSL Root Cert`, handed to libpq as its sslmode and sslrootcert.
namespace SslOptions {

inline const QString kModeKey = QStringLiteral("SSL Mode");
inline const QString kRootCertKey = QStringLiteral("SSL Root Cert");

// From the weakest to the strongest; without a mode libpq's own default holds (prefer).
const QStringList &modes();

// libpq's connect options for the string ("sslmode=verify-full;sslrootcert='/path'"),
// empty when it names neither. Throws DbError for a mode that is not one of
// modes() or a path the driver cannot pass on.
QString connectOptions(const ConnectionString &cs);

} // namespace SslOptions
