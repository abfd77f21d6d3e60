#pragma once

#include <QString>

class ConnectionString;

// The encryption a PostgreSQL connection string asks for: `SSL Mode` and
// `SSL Root Cert`, handed to libpq as its sslmode and sslrootcert.
namespace SslOptions {

inline const QString kModeKey = QStringLiteral("SSL Mode");
inline const QString kRootCertKey = QStringLiteral("SSL Root Cert");

// libpq's connect options for the string ("sslmode=verify-full;sslrootcert='/path'"),
// empty when it names neither, so that libpq's own default (prefer) holds.
// Throws DbError for a mode other than disable, prefer, require, verify-ca and
// verify-full, or a path the driver cannot pass on.
QString connectOptions(const ConnectionString &cs);

} // namespace SslOptions
