/*
 * Prepares a PostgreSQL team database for member logins and makes those logins. Before writing
 * anything, secure and addLogin check that the engine is PostgreSQL and that the VERSION table
 * carries Schema::kVersionMarker. The members' group is whatever `secure` recorded as the
 * velmora_group() function in the tables' schema, and membersGroup reads it back. secure creates
 * the group when it is missing and runs ServerRightsSql::securing in one transaction. addLogin
 * maps a member name to its stored PERSONS spelling, checks the caller may create roles, then
 * creates or alters the login with a SCRAM verifier and adds it to the group.
 */
#include "data/ServerRights.h"

#include "data/MainDM.h"
#include "data/ServerRightsSql.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PgHandle.h"
#include "db/Schema.h"
#include "db/Transaction.h"

#include <QCryptographicHash>

namespace ServerRights {

namespace {

using ServerRightsSql::identifier;
using ServerRightsSql::literal;

// A role name holds at most 63 bytes.
constexpr int kMaxNameBytes = 63;

// Throws before any transaction or SQL is opened, so a database file fails with this sentence
// rather than with a catalog query error.
void requireServer(const Connection &connection, const QString &what)
{
    if (connection.engine() != Engine::PostgreSQL)
        throw DbError(QStringLiteral("%1 is for a PostgreSQL database: a database file has no logins, it trusts "
                                     "everyone who may open it.")
                          .arg(what));
}

// Where the team's tables are and who owns them; refuses another program's database.
ServerRightsSql::Names tablesOf(Connection &connection)
{
    // to_regclass resolves 'version' through this connection's search path, so the schema, owner
    // and database found are the ones this connection sees.
    Command cmd(connection);
    ResultSet rs = cmd.open(QStringLiteral("select n.nspname, pg_get_userbyid(c.relowner), current_database() "
                                           "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                           "where c.oid = to_regclass('version')"));
    if (!rs.next())
        throw DbError(QStringLiteral("This is not a Velmora database: it has no VERSION table."));
    // Fields are schema, owner, group and database; the group stays empty here for secure to fill.
    ServerRightsSql::Names names{rs.value(0).toString(), rs.value(1).toString(), {}, rs.value(2).toString()};
    // A table named VERSION that belongs to another program passes the catalog query above but
    // fails this marker comparison.
    const QString marker = cmd.selectValue(QStringLiteral("select VERSION from VERSION")).toString();
    if (marker != QLatin1String(Schema::kVersionMarker))
        throw DbError(QStringLiteral("This is not a %1 database (its version is \"%2\").")
                          .arg(QLatin1String(Schema::kVersionMarker), marker));
    return names;
}

bool roleExists(Command &cmd, const QString &role)
{
    // Counts roles of any kind, group or login, so a name already taken by either counts as
    // existing.
    return cmd.selectValue(QStringLiteral("select count(*) from pg_roles where rolname = :Role"), {role}).toInt() > 0;
}

// The group `secure` named, as it recorded it; empty when none.
QString recordedGroup(Command &cmd, const QString &schema)
{
    // to_regprocedure yields null instead of an error for a missing function, so a never-secured
    // schema returns empty. The name is pasted into the next query only after that check.
    const QString fn = identifier(schema) + QStringLiteral(".velmora_group()");
    if (cmd.selectValue(QStringLiteral("select to_regprocedure(:Fn) is not null"), {fn}).toBool())
        return cmd.selectValue(QStringLiteral("select %1::text").arg(fn)).toString();
    return {};
}

// A superuser passes outright. Otherwise CREATEROLE is needed, and from server version 16 also
// admin option on the group. For example, 150004 with CREATEROLE passes, while 160002 also needs
// pg_has_role(group, 'MEMBER WITH ADMIN OPTION'). An empty group skips that last check. The reason
// is returned as a sentence, not thrown.
QString loginRightsProblem(Command &cmd, const QString &group)
{
    ResultSet rs = cmd.open(QStringLiteral("select rolsuper, rolcreaterole, current_setting('server_version_num')::int "
                                           "from pg_roles where rolname = current_user"));
    if (!rs.next())
        return QStringLiteral("The server does not know the login of this connection.");
    if (rs.value(0).toBool())
        return {};
    // From version 16 on, a role may give only the roles it administers.
    const bool mayCreate = rs.value(1).toBool()
        && (rs.value(2).toInt() < 160000 || group.isEmpty()
            || cmd.selectValue(QStringLiteral("select pg_has_role(:Group, 'MEMBER WITH ADMIN OPTION')"), {group}).toBool());
    if (!mayCreate)
        return QStringLiteral("Your server login may not create logins. Ask the database administrator to make "
                              "the member's login (velmora-db add-login).");
    return {};
}

QString scramVerifier(Connection &connection, const QString &role, const QString &password)
{
    // PQencryptPasswordConn needs the live libpq handle, because it asks the server which hashing
    // it expects for this role.
    PGconn *conn = pgConnectionOf(connection.database());
    if (!conn)
        throw DbError(QStringLiteral("The connection to the database was lost."));
    // Hashed here, so the password itself never reaches the server or its log.
    char *verifier = PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        throw DbError(QStringLiteral("The password could not be prepared: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    // Copied out before PQfreemem releases libpq's buffer.
    const QString out = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return out;
}

} // namespace

// Scans every member in PRN_ID order and compares both names through TdmMain::MemberName. The
// first match wins, and its stored spelling becomes the role name.
QString loginOf(Connection &connection, const QString &memberName)
{
    ResultSet rs = Command(connection).open(QStringLiteral("select PRN_NAME from PERSONS order by PRN_ID"));
    while (rs.next())
        if (TdmMain::MemberName(rs.value(0).toString()) == TdmMain::MemberName(memberName))
            return rs.value(0).toString();
    throw DbError(QStringLiteral("\"%1\" is not a member of this team. Add the member in Velmora's team members "
                                 "first, then make the login.")
                      .arg(memberName.trimmed()));
}

// The prefix is 16 bytes, so a database name of up to 47 bytes is used whole. A longer one keeps
// at most 38 bytes of its start, then "_" and 8 hex digits of the MD5 of the whole name: 16 + 38 +
// 1 + 8 = 63. Long names that share a beginning are told apart by the hash.
QString groupNameFor(const QString &database)
{
    const QString prefix = QStringLiteral("velmora_members_");
    const QString whole = prefix + database;
    if (whole.toUtf8().size() <= kMaxNameBytes)
        return whole;
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    QString name = prefix;
    for (const QChar c : database) {
        if ((name + c).toUtf8().size() + 1 + hash.size() > kMaxNameBytes)
            break;
        name += c;
    }
    // A letter cut in half would leave a lone surrogate.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name + QLatin1Char('_') + hash;
}

// Unlike tablesOf, this does not check the version marker. A recorded group whose role was since
// dropped reads as never secured.
QString membersGroup(Connection &connection)
{
    if (connection.engine() != Engine::PostgreSQL)
        return {};
    Command cmd(connection);
    const QString schema = cmd.selectValue(QStringLiteral("select n.nspname from pg_class c join pg_namespace n "
                                                          "on n.oid = c.relnamespace where c.oid = to_regclass('version')"))
                               .toString();
    if (schema.isEmpty())
        return {};
    const QString group = recordedGroup(cmd, schema);
    return !group.isEmpty() && roleExists(cmd, group) ? group : QString();
}

// Reusing the recorded group keeps a renamed database on its first group. The whole run is one
// transaction, so a failing statement leaves neither the role nor any grant.
void secure(Connection &admin)
{
    requireServer(admin, QStringLiteral("Securing"));
    Transaction tx(admin);
    Command cmd(admin);
    // "does not exist, skipping" of every first run is no news.
    cmd.execute(QStringLiteral("set local client_min_messages = warning"));
    ServerRightsSql::Names names = tablesOf(admin);
    names.group = recordedGroup(cmd, names.schema);
    if (names.group.isEmpty())
        names.group = groupNameFor(names.database);
    if (!roleExists(cmd, names.group)) {
        // Passes an empty group, because the group does not exist yet and the version 16
        // admin-option check cannot apply.
        const QString problem = loginRightsProblem(cmd, {});
        if (!problem.isEmpty())
            throw DbError(QStringLiteral("The members' group \"%1\" cannot be made: your server login may not create roles. "
                                         "Run this as the database administrator.")
                              .arg(names.group));
        // nologin: the group only carries rights and cannot connect itself.
        cmd.execute(QStringLiteral("create role %1 nologin").arg(identifier(names.group)));
    }
    for (const QString &sql : ServerRightsSql::securing(names))
        cmd.execute(sql);
    tx.commit();
}

// Reasons are checked in this order: engine, secured, then the login's rights. Only the first
// failing reason is returned.
QString whyNoLogins(Connection &connection)
{
    if (connection.engine() != Engine::PostgreSQL)
        return QStringLiteral("Server logins are for a PostgreSQL database: a database file has none, it trusts "
                              "everyone who may open it.");
    const QString group = membersGroup(connection);
    if (group.isEmpty())
        return QStringLiteral("This database is not prepared for member logins yet: its administrator runs "
                              "velmora-db secure first.");
    Command cmd(connection);
    return loginRightsProblem(cmd, group);
}

Login addLogin(Connection &admin, const QString &memberName, const QString &password)
{
    requireServer(admin, QStringLiteral("A member's login"));
    // Checked before the transaction opens, so nothing touches the server for an empty password.
    if (password.isEmpty())
        throw DbError(QStringLiteral("The password is empty. A login needs a password."));
    Transaction tx(admin);
    Command cmd(admin);
    // Called only for its checks; the names it returns are not needed here.
    tablesOf(admin);
    const QString group = membersGroup(admin);
    if (group.isEmpty())
        throw DbError(QStringLiteral("This database is not prepared for member logins yet: run velmora-db secure first."));

    Login login;
    login.role = loginOf(admin, memberName);

    const QString problem = loginRightsProblem(cmd, group);
    if (!problem.isEmpty())
        throw DbError(problem);
    // :Owner is the owner of VERSION. A login that is a superuser or a member of that owner is
    // refused, because row rules and triggers would not restrict it.
    ResultSet role = cmd.open(QStringLiteral("select rolsuper, pg_has_role(rolname, :Owner, 'MEMBER') from pg_roles "
                                             "where rolname = :Role"),
                              {cmd.selectValue(QStringLiteral("select pg_get_userbyid(relowner) from pg_class "
                                                              "where oid = to_regclass('version')")),
                               login.role});
    // existed makes the statement below ALTER ROLE instead of CREATE ROLE, so only the password of
    // an existing login is replaced.
    login.existed = role.next();
    if (login.existed && (role.value(0).toBool() || role.value(1).toBool()))
        throw DbError(QStringLiteral("The server login \"%1\" is an administrator's: it keeps every right, so it "
                                     "cannot serve as a member's login.")
                          .arg(login.role));
    // The verifier goes into the statement text as a quoted literal, so the text sent holds only
    // the hash.
    const QString verifier = literal(scramVerifier(admin, login.role, password));
    cmd.execute(QStringLiteral("%1 role %2 with login password %3")
                    .arg(login.existed ? QStringLiteral("alter") : QStringLiteral("create"), identifier(login.role), verifier));
    // Granted only when missing, so running addLogin again for the same member changes nothing but
    // the password.
    if (!cmd.selectValue(QStringLiteral("select pg_has_role(:Role, :Group, 'MEMBER')"), {login.role, group}).toBool())
        cmd.execute(QStringLiteral("grant %1 to %2").arg(identifier(group), identifier(login.role)));
    tx.commit();
    return login;
}

} // namespace ServerRights
