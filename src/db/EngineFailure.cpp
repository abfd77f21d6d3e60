/*
 * Turns what a database engine reports into messages a user can act on. kindOf sorts an engine's
 * native error code into a Kind, and plainWords maps that Kind to fixed wording, using the
 * statement to tell a delete from other writes and a read from a change. connectFailure does the
 * same for a failed connection by matching phrases in the engine's text, trying the certificate
 * phrases before the network ones. An empty result from these means no plain wording applies. The
 * other functions give single messages or tests that callers use on their own.
 */
#include "db/EngineFailure.h"

#include "db/Blob.h"

#include <QRegularExpression>
#include <QSqlError>

namespace EngineFailure {

// Returned by plainWords for Kind::Busy, and callable directly for a busy engine found another
// way.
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

// Singular only for one: noAnswer(1) says "within 1 second", noAnswer(30) says "within 30
// seconds".
QString noAnswer(int seconds)
{
    return QStringLiteral("The database server did not answer within %1. "
                          "Check that it is running and reachable, then try again.")
        .arg(seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds));
}

QString itemInUse()
{
    return QStringLiteral("Another user is changing the same item right now, so your change could not be saved. "
                          "Please try again in a moment; what you typed is kept.");
}

// True when the failure came from waiting for a lock, either because the server's text names a row
// wait below or because the statement itself takes a lock.
bool waitedForLock(const QString &databaseText, const QString &statement)
{
    // The server names the row it was waiting for; a lock of a member's day
    // or a whole table is the statement itself.
    static const char *const rowWaits[] = {"while locking tuple", "while updating tuple", "while deleting tuple",
                                           "while rechecking updated tuple", "while inserting index tuple"};
    // Any one phrase is enough, in any letter case.
    for (const char *wait : rowWaits)
        if (databaseText.contains(QLatin1String(wait), Qt::CaseInsensitive))
            return true;
    // simplified() trims and collapses whitespace, so "  lock   table t" still starts with "lock
    // table".
    const QString sql = statement.simplified();
    return sql.contains(QLatin1String("pg_advisory_xact_lock"), Qt::CaseInsensitive)
        || sql.startsWith(QLatin1String("lock table"), Qt::CaseInsensitive);
}

// Stronger than kDamaged: it also tells the user that nothing more can be changed until the file
// is restored.
QString stoppedWriting()
{
    return QStringLiteral("The database file is damaged and cannot be read safely. Nothing more can be changed until "
                          "the administrator has restored it from a backup, so that the damage cannot spread.");
}

bool loginRefused(const QString &engineText)
{
    // The role test needs both phrases, so 'role "x" does not exist' counts but a text naming a
    // role for another reason does not.
    const auto says = [&](const char *words) { return engineText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // A login that does not exist is refused as a wrong password is, so
    // nobody learns which logins there are.
    return says("password authentication failed") || says("no password supplied") || says("authentication failed for user")
        || (says("role \"") && says("does not exist"));
}


namespace {

// An encrypted connection that libpq refused to make. Looked for first: libpq
// reports every address it tried, and a refused one (localhost's IPv6) must
// not hide why the one that answered was not trusted.
QString sslFailure(const QString &server, const QString &engineText)
{
    const auto says = [&](const char *words) { return engineText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (says("does not match host name"))
        return QStringLiteral("The certificate of the database server %1 is made out to another host name, so no connection "
                              "was made: it may not be the server meant. Use the host name the certificate names (below) as "
                              "the Host of the connection, or ask the administrator.").arg(server);
    if (says("root certificate file"))
        return QStringLiteral("The root certificate file that checks the database server %1 is missing or cannot be read, "
                              "so no connection was made. Check the SSL Root Cert of the connection, or ask the "
                              "administrator for the file.").arg(server);
    if (says("certificate verify failed"))
        return QStringLiteral("The certificate of the database server %1 could not be verified with the root certificate "
                              "of the connection (SSL Root Cert): another authority signed it, or it is out of date. The "
                              "server is not trusted, so no connection was made. Ask the administrator for the server's "
                              "root certificate.").arg(server);
    if (says("server does not support SSL"))
        return QStringLiteral("The database server %1 does not offer encrypted connections, which the SSL Mode of the "
                              "connection requires, so no connection was made. Ask the administrator to turn on SSL on "
                              "the server.").arg(server);
    // Empty when no certificate or SSL phrase matched, which lets connectFailure go on to its
    // other tests.
    return {};
}

} // namespace

// The first matching phrase chooses the message, so the order of the tests decides between causes
// whose texts overlap; empty when no known cause is recognised.
QString connectFailure(const QString &server, const QString &database, const QString &engineText, int timeoutSeconds)
{
    const QString ssl = sslFailure(server, engineText);
    if (!ssl.isEmpty())
        return ssl;
    const auto says = [&](const char *words) { return engineText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // timeoutSeconds is only put into the message, and always with the plural, e.g. 10 gives
    // "within 10 seconds".
    if (says("timeout expired"))
        return QStringLiteral("The database server %1 did not answer within %2 seconds. "
                              "Check that it is running and reachable, then try again.")
            .arg(server)
            .arg(timeoutSeconds);
    if (says("Connection refused"))
        return QStringLiteral("The database server %1 is not running, or does not accept connections on that port. "
                              "Check that it is running, then try again.").arg(server);
    // Any of three phrases counts as an unknown host name.
    if (says("could not translate host name") || says("Name or service not known") || says("name resolution"))
        return QStringLiteral("The database server name %1 is not known. Check the Host in the connection.").arg(server);
    if (says("No route to host") || says("Network is unreachable"))
        return QStringLiteral("The database server %1 cannot be reached over the network. "
                              "Check the network connection, then try again.").arg(server);
    // The phrase is built with this database's name, so for "sales" only 'database "sales" does
    // not exist' matches, not a missing database of another name.
    if (says(qPrintable(QStringLiteral("database \"%1\" does not exist").arg(database))))
        return QStringLiteral("There is no database \"%1\" on the server %2. Check the Database in the connection.")
            .arg(database, server);
    // One message covers both a wrong password and an unknown login, naming only the server.
    if (loginRefused(engineText))
        return QStringLiteral("The database server %1 did not accept the user name or password.").arg(server);
    // A login the server accepts but that may not enter this database.
    if (says("permission denied for database") || says("not permitted to log in"))
        return QStringLiteral("The database server %1 does not let this login into the database \"%2\". "
                              "Ask its administrator for a login of this team.")
            .arg(server, database);
    return {};
}

namespace {

// Used by plainWords for Kind::Damaged on engines other than PostgreSQL and for
// Kind::NotADatabase.
const QString kDamaged = QStringLiteral("The database file is damaged and cannot be read safely. "
                                        "Ask the administrator to restore it from a backup.");
const QString kFull = QStringLiteral("The disk that holds the database is full, so the change was not saved. "
                                     "Free some space and try again.");

// Only the leading keyword is tested, after trimming, so a statement that starts with "with" never
// counts as a delete.
bool isDelete(const QString &statement)
{
    return statement.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive);
}

// A select that locks rows (" for update" or " for share") is treated as a change, so a refused
// locking read still gets the change wording in plainWords.
bool isRead(const QString &statement)
{
    const QString sql = statement.trimmed();
    return sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive) && !sql.contains(QLatin1String(" for update"), Qt::CaseInsensitive)
        && !sql.contains(QLatin1String(" for share"), Qt::CaseInsensitive);
}

// The same kind of failure reads two ways: a delete is blocked by items that still refer to the
// row, while any other write refers to an item that is gone.
QString reference(const QString &statement)
{
    return isDelete(statement)
        ? QStringLiteral("The item is still referred to by other items and cannot be deleted.")
        : QStringLiteral("The change refers to an item another user deleted meanwhile. "
                         "Refresh the view to see what is stored now.");
}

} // namespace

// Engines other than SQLite and PostgreSQL, and codes neither branch lists, give Kind::None, which
// plainWords turns into an empty message.
Kind kindOf(Engine engine, const QString &nativeCode, const QString &databaseText)
{
    if (engine == Engine::SQLite) {
        bool numeric = false;
        // A native code of "2067" masks to 19 and so is sorted as a constraint failure.
        const int code = nativeCode.toInt(&numeric) & 0xff; // extended codes keep the low byte
        // A code that is not a number, an empty one included, gives no kind.
        if (!numeric)
            return Kind::None;
        switch (code) {
        case 5: // BUSY
        case 6: // LOCKED
            return Kind::Busy;
        case 8: // READONLY
            return Kind::ReadOnly;
        case 13: // FULL
            return Kind::Full;
        case 11: // CORRUPT
            return Kind::Damaged;
        case 26: // NOTADB
            return Kind::NotADatabase;
        case 10: // IOERR
            return Kind::IoError;
        case 18: // TOOBIG
            return Kind::TooBig;
        case 19: // CONSTRAINT
            // A constraint failure counts as a reference only when its text names a foreign key;
            // other constraints get no plain wording.
            return databaseText.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive) ? Kind::Reference
                                                                                            : Kind::None;
        default:
            return Kind::None;
        }
    }
    if (engine == Engine::PostgreSQL) {
        // SQLSTATE codes.
        if (nativeCode == QLatin1String("23503"))
            return Kind::Reference;
        // Codes are compared as exact five-character texts, so letter case matters.
        if (nativeCode == QLatin1String("55P03") || nativeCode == QLatin1String("40P01")
            || nativeCode == QLatin1String("40001"))
            return Kind::Busy;
        if (nativeCode == QLatin1String("25006"))
            return Kind::ReadOnly;
        if (nativeCode == QLatin1String("53100"))
            return Kind::Full;
        if (nativeCode == QLatin1String("XX001") || nativeCode == QLatin1String("XX002"))
            return Kind::Damaged;
        if (nativeCode == QLatin1String("42501"))
            return Kind::Permission;
        // Any code left in this class is passed on as the server's own words through
        // serverRefusal.
        if (nativeCode.startsWith(QLatin1String(kServerRefusalClass)))
            return Kind::ServerRefused;
    }
    return Kind::None;
}

QString plainWords(Engine engine, const QSqlError &error, const QString &statement)
{
    // The statement matters only for Kind::Reference and Kind::Permission; every other kind is
    // chosen by code and text alone.
    switch (kindOf(engine, error.nativeErrorCode(), error.databaseText())) {
    case Kind::Busy:
        return busy();
    case Kind::ReadOnly:
        return readOnly();
    case Kind::Full:
        return kFull;
    case Kind::Damaged:
        // On PostgreSQL the damage lies with the server, so the message names the server rather
        // than a file.
        if (engine == Engine::PostgreSQL)
            return QStringLiteral("The database server reports damaged data. Ask the administrator to restore it from a backup.");
        return kDamaged;
    case Kind::NotADatabase:
        return kDamaged;
    case Kind::IoError:
        return QStringLiteral("The database file could not be read or written (a disk or network failure).");
    case Kind::Reference:
        return reference(statement);
    case Kind::TooBig:
        // Sized by the SQLite limit that Blob declares, since only the SQLite branch of kindOf
        // gives this kind.
        return Blob::tooLarge(QStringLiteral("The value"), Blob::kSQLiteMaxSize);
    case Kind::Permission:
        // Grants and row-level security of a secured database. A read the
        // server refuses is said by whoever reads (the login's version check).
        if (isRead(statement))
            break;
        return QStringLiteral("The server refused this change: your login has no right to make it.");
    case Kind::ServerRefused:
        // The server's own first line, with the severity prefix removed.
        return serverRefusal(error.databaseText());
    case Kind::None:
        break;
    }
    // Empty when no plain wording applies, a refused plain read included.
    return {};
}

// True for either of two codes; 42501 is also the code kindOf sorts as Kind::Permission.
bool refusedByRights(const QString &nativeCode)
{
    return nativeCode == QLatin1String("VM001") || nativeCode == QLatin1String("42501");
}

QString serverRefusal(const QString &databaseText)
{
    // libpq gives "ERROR:  <message>" (the severity in the server's
    // language), then the context and the code.
    static const QRegularExpression severity(QStringLiteral("^[^\\s:]+:  "));
    // For "ERROR:  not allowed\nCONTEXT: ..." the first line is kept and its prefix up to the
    // colon and two spaces is removed, giving "not allowed"; a first line without such a prefix is
    // only trimmed.
    return databaseText.section(QLatin1Char('\n'), 0, 0).remove(severity).trimmed();
}

} // namespace EngineFailure
