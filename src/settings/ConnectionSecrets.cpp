/*
 * Moves a connection string's password between the string and the desktop keyring. Each public
 * function first tries ConnectionString::parse. A parsed string is edited by key and rebuilt with
 * toString. Text the parser refuses is only split on ';'. The keyring key comes from the
 * PostgreSQL user, host, port and database: prepareForStore stores the password under that key and
 * leaves the key behind as a reference, and forOpening puts the password back only while the
 * string still yields the same key.
 */
#include "settings/ConnectionSecrets.h"

#include "db/ConnectionString.h"
#include "platform/Keyring.h"

#include <QStringList>
#include <QUrl>

namespace ConnectionSecrets {

namespace {

const QString PasswordKey = QStringLiteral("Password");

QString encoded(const QString &part)
{
    // Encoding each part keeps an '@', ':' or '/' inside a value from looking like a separator in
    // the key, so a user "a@b" becomes "a%40b".
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

QString accountKeyOf(const ConnectionString &cs)
{
    const QString user = cs.value(QStringLiteral("User ID"));
    // An empty key means "no account", which makes prepareForStore drop a password rather than
    // store it.
    if (cs.engine() != Engine::PostgreSQL || user.isEmpty())
        return {};
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(encoded(user), encoded(cs.value(QStringLiteral("Host"))), encoded(cs.value(QStringLiteral("Port"))),
             encoded(cs.value(QStringLiteral("Database"))));
}

bool isPasswordPart(const QString &part)
{
    // The name is the text before the first '=', trimmed and compared without case, so " password
    // = x" counts; a part with no '=' is compared whole.
    return part.section(u'=', 0, 0).trimmed().compare(PasswordKey, Qt::CaseInsensitive) == 0;
}

// Text the parser refuses cannot open anyway; its parts that look like a password go.
QString withoutPasswordParts(const QString &text)
{
    QStringList kept;
    // For example "Host=h;Password=p;User ID=u" keeps "Host=h;User ID=u"; empty parts are kept, so
    // the remaining text is otherwise unchanged.
    for (const QString &part : text.split(u';'))
        if (!isPasswordPart(part))
            kept << part;
    return kept.join(u';');
}

} // namespace

QString accountKey(const QString &connectionString)
{
    ConnectionString cs;
    return ConnectionString::parse(connectionString, &cs, nullptr) ? accountKeyOf(cs) : QString();
}

QString referencedKey(const QString &connectionString)
{
    ConnectionString cs;
    return ConnectionString::parse(connectionString, &cs, nullptr) ? cs.value(ReferenceKey) : QString();
}

bool holdsPassword(const QString &connectionString)
{
    ConnectionString cs;
    if (ConnectionString::parse(connectionString, &cs, nullptr))
        return cs.contains(PasswordKey);
    // For unparsable text, a password is present exactly when stripping changed something.
    return withoutPasswordParts(connectionString) != connectionString;
}

Stored prepareForStore(const QString &connectionString)
{
    ConnectionString cs;
    if (!ConnectionString::parse(connectionString, &cs, nullptr)) {
        const QString stripped = withoutPasswordParts(connectionString);
        if (stripped == connectionString)
            return {connectionString, {}};
        return {stripped, QStringLiteral("The connection string is malformed.")};
    }
    const QString key = accountKeyOf(cs);
    if (!cs.contains(PasswordKey)) {
        // A reference that still matches the derived key is left alone, and so is a string with
        // neither a password nor a reference.
        if (!cs.contains(ReferenceKey) || cs.value(ReferenceKey) == key)
            return {connectionString, {}};
        // The string names another account now; the kept password is not its.
        cs.remove(ReferenceKey);
        return {cs.toString(), {}};
    }
    const QString password = cs.value(PasswordKey);
    cs.remove(PasswordKey);
    // The old reference goes too, so no return path below leaves a stale one.
    cs.remove(ReferenceKey);
    // Without an account (or with an empty password) nothing is lost: it was never sent.
    if (key.isEmpty() || password.isEmpty())
        return {cs.toString(), {}};
    QString why;
    // When storing fails, the string comes back with neither a password nor a reference, and the
    // keyring's reason is reported as the password not kept.
    if (!Keyring::instance().store(key, password, &why))
        return {cs.toString(), why};
    cs.setValue(ReferenceKey, key);
    return {cs.toString(), {}};
}

QString forOpening(const QString &connectionString, QString *why)
{
    ConnectionString cs;
    // Unparsable text, or text with no reference, is opened exactly as given, and *why is left
    // untouched.
    if (!ConnectionString::parse(connectionString, &cs, nullptr) || !cs.contains(ReferenceKey))
        return connectionString;
    const QString key = cs.value(ReferenceKey);
    cs.remove(ReferenceKey);
    // A password typed anew wins; one kept for another account is never sent here.
    if (!cs.contains(PasswordKey) && key == accountKeyOf(cs)) {
        QString password;
        // If the read fails, the string is returned without any password.
        if (Keyring::instance().read(key, &password, why))
            cs.setValue(PasswordKey, password);
    }
    return cs.toString();
}

QString notKeptMessage(const QString &connectionName, const QString &why)
{
    return QStringLiteral("The password of the connection \"%1\" is not stored: %2\n"
                          "Type it at login, in the Password field.")
        .arg(connectionName, why);
}

} // namespace ConnectionSecrets
