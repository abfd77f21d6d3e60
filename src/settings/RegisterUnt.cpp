#include "settings/RegisterUnt.h"

#include "platform/Keyring.h"
#include "settings/ConnectionSecrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <optional>
#include <vector>

namespace {

const QString RootGroup = QStringLiteral("1.0");
const QString ConnectionsGroup = QStringLiteral("1.0/Connections");

const QString MainLeft = QStringLiteral("Main left");
const QString MainTop = QStringLiteral("Main top");
const QString MainWidth = QStringLiteral("Main width");
const QString MainHeight = QStringLiteral("Main height");
const QString TreeWidth = QStringLiteral("Tree width");
const QString LatestConnection = QStringLiteral("Latest connection");
const QString ColorTasks = QStringLiteral("Color tasks");
const QString ShowCompleted = QStringLiteral("Show completed");

// An INI file keeps no value kinds: 12 and "12" both come back as text after a restart.
// Integers are therefore written as plain decimal text and strings behind the tag
// "str:", so the file stays readable by eye and a string never passes for an integer.
// Everything is written as QString so that what Qt keeps in memory equals what the
// next start parses from the file.
const QString StringTag = QStringLiteral("str:");

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brantle"),
                     QStringLiteral("Velmora"));
}

// The file may hold references to the keyring and the user's habits: nobody else
// reads it. Made before Qt writes it, since Qt keeps the mode of a file it replaces.
void keepToOwner(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.exists()) {
        QFile created(path);
        created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
        return;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & others)
        QFile::setPermissions(path, ownerOnly);
}

QSettings openStoreForWrite()
{
    keepToOwner(openStore().fileName());
    return openStore();
}

QVariant integerValue(int value)
{
    return QString::number(value);
}

QVariant stringValue(const QString &value)
{
    return QString(StringTag + value);
}

std::optional<int> readInteger(const QSettings &store, const QString &key)
{
    const QVariant value = store.value(key);
    // Another writer in this process may have stored a real int; it reads back the same.
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.startsWith(StringTag))
        return std::nullopt;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QString> readString(const QSettings &store, const QString &key)
{
    const QVariant value = store.value(key);
    // A value written by hand carries no tag and is the text it says; an
    // unquoted comma makes the INI reader split it into a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text.startsWith(StringTag))
        return text.mid(StringTag.size());
    // Bare decimals are how integers are stored, and an integer is no string.
    bool integer = false;
    text.toInt(&integer, 10);
    if (integer)
        return std::nullopt;
    return text;
}

bool readFlag(const QString &name)
{
    QSettings store = openStore();
    store.beginGroup(RootGroup);
    return readInteger(store, name).value_or(0) != 0;
}

bool finishWrite(QSettings &store)
{
    store.sync();
    return store.status() == QSettings::NoError;
}

bool writeFlag(const QString &name, bool value)
{
    QSettings store = openStoreForWrite();
    if (!store.isWritable())
        return false;
    store.beginGroup(RootGroup);
    store.setValue(name, integerValue(value ? 1 : 0));
    store.endGroup();
    return finishWrite(store);
}

// In a QSettings key '/' opens a subgroup and '\' does so on Windows, so both, and the
// escape character itself, are percent-escaped; QSettings escapes everything else.
QString keyForName(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%')
            key += QLatin1String("%25");
        else if (c == u'/')
            key += QLatin1String("%2F");
        else if (c == u'\\')
            key += QLatin1String("%5C");
        else
            key += c;
    }
    return key;
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

QString nameForKey(const QString &key)
{
    QString name;
    name.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == u'%' && i + 2 < key.size()) {
            const int high = hexDigit(key[i + 1]);
            const int low = hexDigit(key[i + 2]);
            if (high >= 0 && low >= 0) {
                name += QChar(char16_t(high * 16 + low));
                i += 2;
                continue;
            }
        }
        name += key[i];
    }
    return name;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct StoredConnection
{
    QString name;
    QString connectionString;
};

// Keys differing only in case can only come from editing the file by hand; they are
// one connection, and the first one enumerated stands for it.
std::vector<StoredConnection> readStoredConnections()
{
    QSettings store = openStore();
    store.beginGroup(ConnectionsGroup);
    std::vector<StoredConnection> connections;
    for (const QString &key : store.childKeys()) {
        const QString name = nameForKey(key);
        bool known = false;
        for (const StoredConnection &c : connections)
            known = known || sameName(c.name, name);
        if (!known)
            connections.push_back({name, readString(store, key).value_or(QString())});
    }
    return connections;
}

} // namespace

bool ReadWindowLayout(int &left, int &top, int &width, int &height, int &treeWidth)
{
    QSettings store = openStore();
    store.beginGroup(RootGroup);
    const std::optional<int> values[] = {readInteger(store, MainLeft), readInteger(store, MainTop),
                                         readInteger(store, MainWidth), readInteger(store, MainHeight),
                                         readInteger(store, TreeWidth)};
    for (const std::optional<int> &value : values) {
        if (!value)
            return false;
    }
    left = *values[0];
    top = *values[1];
    width = *values[2];
    height = *values[3];
    treeWidth = *values[4];
    return true;
}

bool WriteWindowLayout(int left, int top, int width, int height, int treeWidth)
{
    QSettings store = openStoreForWrite();
    if (!store.isWritable())
        return false;
    store.beginGroup(RootGroup);
    store.setValue(MainLeft, integerValue(left));
    store.setValue(MainTop, integerValue(top));
    store.setValue(MainWidth, integerValue(width));
    store.setValue(MainHeight, integerValue(height));
    store.setValue(TreeWidth, integerValue(treeWidth));
    store.endGroup();
    return finishWrite(store);
}

ConnectionEntry SplitConnectionEntry(const QString &entry)
{
    const qsizetype split = entry.indexOf(u'=');
    if (split < 0)
        return {entry, QString()};
    return {entry.left(split), entry.mid(split + 1)};
}

QString JoinConnectionEntry(const QString &name, const QString &connectionString)
{
    return name + u'=' + connectionString;
}

QString ConnectionNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please type a name for the connection.");
    if (name.contains(u'='))
        return QStringLiteral("A connection name cannot contain \"=\". Please choose another name.");
    return QString();
}

// An INI file has no empty groups: once the last connection is deleted the subkey is
// gone too, so the caller's list is then left as it was.
void ReadConnections(QStringList *list)
{
    if (!list)
        return;
    const std::vector<StoredConnection> connections = readStoredConnections();
    if (connections.empty())
        return;
    list->clear();
    for (const StoredConnection &c : connections)
        list->append(JoinConnectionEntry(c.name, c.connectionString));
}

int CountConnections()
{
    return int(readStoredConnections().size());
}

bool WriteConnections(const QStringList *list, QStringList *notKept)
{
    if (!list)
        return false;
    QSettings store = openStoreForWrite();
    if (!store.isWritable())
        return false;

    // The first entry of a name wins, spelling included; an empty string means "delete".
    std::vector<StoredConnection> wanted;
    for (const QString &entry : *list) {
        const auto [name, connectionString] = SplitConnectionEntry(entry);
        bool known = false;
        for (const StoredConnection &c : wanted)
            known = known || sameName(c.name, name);
        // A key cannot be empty, so a nameless entry has nothing to name.
        if (!known && !name.trimmed().isEmpty())
            wanted.push_back({name, connectionString});
    }

    QSet<QString> keptBefore;
    for (const StoredConnection &c : readStoredConnections())
        keptBefore.insert(ConnectionSecrets::referencedKey(c.connectionString));
    QSet<QString> keptAfter;
    for (StoredConnection &c : wanted) {
        if (c.connectionString.isEmpty())
            continue;
        const ConnectionSecrets::Stored stored = ConnectionSecrets::prepareForStore(c.connectionString);
        c.connectionString = stored.connectionString;
        if (!stored.notKeptWhy.isEmpty() && notKept)
            notKept->append(ConnectionSecrets::notKeptMessage(c.name, stored.notKeptWhy));
        keptAfter.insert(ConnectionSecrets::referencedKey(c.connectionString));
    }

    store.beginGroup(ConnectionsGroup);
    for (const QString &key : store.childKeys()) {
        const QString name = nameForKey(key);
        bool keep = false;
        for (const StoredConnection &c : wanted)
            keep = keep || (c.name == name && !c.connectionString.isEmpty());
        // Also drops a spelling that differs only in case, so one value remains per name.
        if (!keep)
            store.remove(key);
    }
    for (const StoredConnection &c : wanted) {
        if (!c.connectionString.isEmpty())
            store.setValue(keyForName(c.name), stringValue(c.connectionString));
    }
    store.endGroup();
    if (!finishWrite(store))
        return false;
    // Only once the file no longer refers to them; several connections may share one.
    for (const QString &key : std::as_const(keptBefore)) {
        if (!key.isEmpty() && !keptAfter.contains(key))
            Keyring::instance().remove(key, nullptr);
    }
    return true;
}

bool MoveStoredPasswords(QStringList *notKept)
{
    if (QFileInfo::exists(SettingsFilePath()))
        keepToOwner(SettingsFilePath());
    QStringList list;
    bool plain = false;
    for (const StoredConnection &c : readStoredConnections()) {
        plain = plain || ConnectionSecrets::holdsPassword(c.connectionString);
        list.append(JoinConnectionEntry(c.name, c.connectionString));
    }
    return !plain || WriteConnections(&list, notKept);
}

QString ReadLatestConnection()
{
    QSettings store = openStore();
    store.beginGroup(RootGroup);
    return readString(store, LatestConnection).value_or(QString());
}

bool WriteLatestConnection(const QString &name)
{
    QSettings store = openStoreForWrite();
    if (!store.isWritable())
        return false;
    store.beginGroup(RootGroup);
    store.setValue(LatestConnection, stringValue(name));
    store.endGroup();
    return finishWrite(store);
}

bool ReadColorTasks()
{
    return readFlag(ColorTasks);
}

bool WriteColorTasks(bool value)
{
    return writeFlag(ColorTasks, value);
}

bool ReadShowCompleted()
{
    return readFlag(ShowCompleted);
}

bool WriteShowCompleted(bool value)
{
    return writeFlag(ShowCompleted, value);
}

QString SettingsFilePath()
{
    return openStore().fileName();
}
