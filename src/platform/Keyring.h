#pragma once

#include "platform/Seam.h"

#include <QString>

// The desktop's keyring (the Secret Service): secrets of this user kept outside any
// file the program writes. Each call answers whether the keyring did it and, when
// not, says why in *why (no keyring answers, it is locked, the user refused).
class Keyring
{
public:
    virtual ~Keyring() = default;
    virtual bool store(const QString &key, const QString &secret, QString *why) = 0;
    // False when nothing is kept under the key, too.
    virtual bool read(const QString &key, QString *secret, QString *why) = 0;
    // True when nothing is kept under the key any more.
    virtual bool remove(const QString &key, QString *why) = 0;

    static Keyring &instance();
    static void setInstance(Keyring *keyring); // not owned; nullptr restores the fallback
};

namespace detail {
class NoKeyring : public Keyring
{
public:
    bool store(const QString &, const QString &, QString *why) override { return none(why); }
    bool read(const QString &, QString *, QString *why) override { return none(why); }
    bool remove(const QString &, QString *why) override { return none(why); }

private:
    static bool none(QString *why)
    {
        if (why)
            *why = QStringLiteral("No keyring is available to this program.");
        return false;
    }
};
using KeyringSeam = Seam<Keyring, NoKeyring>;
} // namespace detail

inline Keyring &Keyring::instance() { return detail::KeyringSeam::get(); }
inline void Keyring::setInstance(Keyring *keyring) { detail::KeyringSeam::set(keyring); }
