#pragma once

#include <QString>

class Connection;

// Rights the PostgreSQL server enforces: each member logs in with a server
// login of their own, named as the member is stored (upper case), which
// belongs to the database's members' group. The server then refuses, with a
// plain sentence, what the console refuses (see ServerRightsSql.cpp).
namespace ServerRights {

// The members' group a database gets from `secure`: "velmora_members_" and the
// database's name, shortened with a hash to fit a role name.
QString groupNameFor(const QString &database);

// The members' group of the open database; empty when it was never secured
// (or is no PostgreSQL database). Throws DbError.
QString membersGroup(Connection &connection);

// Prepares a team database on PostgreSQL for member logins: the members'
// group (made when missing), the grants, the row rules and the triggers.
// Repeatable, changes no rows, all or nothing. Runs as the administrator:
// the owner of the tables or a superuser, with the right to create roles.
// Throws DbError with a sentence for the administrator.
void secure(Connection &admin);

// Why the login of this connection may not make members' logins, in a
// sentence for the user; empty when it may (it may create roles, and the
// database was secured). Throws DbError.
QString whyNoLogins(Connection &connection);
inline bool mayCreateLogins(Connection &connection) { return whyNoLogins(connection).isEmpty(); }

// The server login of the member `memberName`, matched as the console's login
// matches names (trimmed, in any case): the member's name as stored. Refuses,
// with a sentence, a name that is no member. Throws DbError.
QString loginOf(Connection &connection, const QString &memberName);

struct Login
{
    QString role;         // the server login: the member's name as stored
    bool existed = false; // the login was there already; its password was set anew
};

// Makes the server login of the member `memberName` (matched as the login
// matches names: trimmed, in any case) with `password`, in the members'
// group. Sent as a SCRAM verifier, never as the password itself. Refuses a
// name that is no member, an empty password and an administrator's login.
// Throws DbError.
Login addLogin(Connection &admin, const QString &memberName, const QString &password);

} // namespace ServerRights
