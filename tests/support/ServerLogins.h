#pragma once

#include "TestDb.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QStringList>

// Server logins a test makes on the shared PostgreSQL server. Roles belong to
// the whole server, where other test processes make theirs at the same time:
// every name is unique to this process, and each is dropped at the end, after
// the test's database (which holds their rights) is gone.
class ServerLogins
{
public:
    ServerLogins() = default;
    ServerLogins(const ServerLogins &) = delete;
    ServerLogins &operator=(const ServerLogins &) = delete;
    ~ServerLogins() { dropAll(); }

    // A member name no other test process uses: "JONAS_<pid>_<n>", at most 30 characters.
    static QString unique(const QString &base)
    {
        static QAtomicInt serial;
        return QStringLiteral("%1_%2_%3").arg(base).arg(QCoreApplication::applicationPid()).arg(serial.fetchAndAddRelaxed(1));
    }
    // A role to drop at the end.
    void remember(const QString &role)
    {
        if (!m_roles.contains(role))
            m_roles << role;
    }
    // Drops them now; the databases they have rights in must be gone.
    void dropAll()
    {
        if (m_roles.isEmpty() || TestDb::pgAdminConnectionString().isEmpty())
            return;
        try {
            Connection admin;
            admin.setConnectionString(TestDb::pgAdminConnectionString());
            admin.open();
            Command(admin).execute(QStringLiteral("set client_min_messages = warning"));
            for (const QString &role : std::as_const(m_roles))
                Command(admin).execute(QStringLiteral("drop role if exists \"%1\"").arg(QString(role).replace('"', "\"\"")));
        } catch (const DbError &e) {
            qWarning("could not drop the test's logins %s: %s", qPrintable(m_roles.join(' ')), qPrintable(e.text()));
        }
        m_roles.clear();
    }

private:
    QStringList m_roles;
};
