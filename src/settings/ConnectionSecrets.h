#pragma once

#include <QString>

// A connection string's password never reaches the settings file. It is kept in the
// desktop's keyring (platform/Keyring) under a key naming the server account, and the
// stored string names that key as "Password Keyring" in its place. Where no keyring
// takes it, the password is not kept at all and the login's password goes to the
// string's account instead.
namespace ConnectionSecrets {

// The connection-string key that refers to the keyring.
inline const QString ReferenceKey = QStringLiteral("Password Keyring");

// "postgresql://user@host:port/database", each part percent-encoded; empty when the
// string names no server account, so that no password of it would be used.
QString accountKey(const QString &connectionString);

// The keyring key a stored string refers to; empty when none.
QString referencedKey(const QString &connectionString);

// Whether the text holds a password (malformed text too).
bool holdsPassword(const QString &connectionString);

struct Stored
{
    QString connectionString; // fit for the settings file: no password
    QString notKeptWhy;       // why a password it held was not kept; empty when none was lost
};
// Moves the password to the keyring and answers what to store instead. A reference
// to an account the string no longer names is dropped. Text without either comes
// back as it was.
Stored prepareForStore(const QString &connectionString);

// The string to open: the keyring's password put in place of the reference, when the
// string still names that account and the keyring answers. Otherwise the string
// without a password, *why saying what the keyring answered, if it was asked.
QString forOpening(const QString &connectionString, QString *why = nullptr);

// What the user is told when a password was not kept.
QString notKeptMessage(const QString &connectionName, const QString &why);

} // namespace ConnectionSecrets
