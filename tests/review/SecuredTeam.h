#pragma once

#include "ServerLogins.h"

#include "data/ServerRights.h"
#include "db/ConnectionString.h"

// A team database secured for member logins, for the windows' cases on
// PostgreSQL. Logins get names unique to the test process and are dropped
// once the test's database is gone: call `dropLogins` after its TearDown.
class SecuredTeam
{
public:
    // Secures the database `admin` is open on (its owner's connection) and
    // remembers the connection string a member's own login uses.
    void secure(Connection &admin, const QString &connectionString)
    {
        ServerRights::secure(admin);
        m_logins.remember(ServerRights::membersGroup(admin));
        ConnectionString member;
        ConnectionString::parse(connectionString, &member, nullptr);
        member.remove(QStringLiteral("User ID"));
        member.remove(QStringLiteral("Password"));
        memberCs = member.toString();
    }
    // The login of a member added under `name`, with `password(name)`.
    void addLogin(Connection &admin, const QString &name)
    {
        m_logins.remember(ServerRights::addLogin(admin, name, password(name)).role);
    }
    // Remembers a login made otherwise (by the window under test).
    void remember(const QString &role) { m_logins.remember(role); }
    void dropLogins() { m_logins.dropAll(); }

    static QString password(const QString &name) { return name.toLower() + QStringLiteral("-pw"); }

    QString memberCs;

private:
    ServerLogins m_logins;
};
