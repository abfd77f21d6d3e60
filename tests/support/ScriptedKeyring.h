#pragma once

#include "platform/Keyring.h"

#include <QMap>
#include <QStringList>

// A keyring in memory. `answers` false plays a desktop where none answers (no
// Secret Service, as on a server): every call fails with `why`. Installed for its
// lifetime; the keyring installed before comes back after it.
class ScriptedKeyring : public Keyring
{
public:
    ScriptedKeyring() : m_previous(&Keyring::instance()) { Keyring::setInstance(this); }
    ~ScriptedKeyring() override { Keyring::setInstance(m_previous); }
    ScriptedKeyring(const ScriptedKeyring &) = delete;
    ScriptedKeyring &operator=(const ScriptedKeyring &) = delete;

    bool store(const QString &key, const QString &secret, QString *why) override
    {
        calls << "store " + key;
        if (!available(why))
            return false;
        secrets.insert(key, secret);
        return true;
    }
    bool read(const QString &key, QString *secret, QString *why) override
    {
        calls << "read " + key;
        if (!available(why))
            return false;
        if (!secrets.contains(key)) {
            if (why)
                *why = QStringLiteral("The keyring holds no such password.");
            return false;
        }
        *secret = secrets.value(key);
        return true;
    }
    bool remove(const QString &key, QString *why) override
    {
        calls << "remove " + key;
        if (!available(why))
            return false;
        secrets.remove(key);
        return true;
    }

    bool answers = true;
    QString refusal = QStringLiteral("No keyring answers on this desktop.");
    QMap<QString, QString> secrets; // key -> secret
    QStringList calls;              // "store KEY", "read KEY", "remove KEY"

private:
    bool available(QString *whyNot) const
    {
        if (!answers && whyNot)
            *whyNot = refusal;
        return answers;
    }

    Keyring *m_previous;
};
