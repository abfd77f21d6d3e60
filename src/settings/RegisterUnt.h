#pragma once

#include <QString>
#include <QStringList>

// Per-user settings: window layout, the named connections, the latest connection and
// two display options. Every call opens the store and closes it again, so a value
// written by one window is what the next reader sees.
//
// Connection lists hold entries "name=connection string"; an entry splits at its first
// '=' and names compare without regard to case.
//
// Writes answer whether the value reached the store; callers may ignore the answer.
// The store's file is made readable and writable by its owner alone before any write.

bool ReadWindowLayout(int &left, int &top, int &width, int &height, int &treeWidth);
bool WriteWindowLayout(int left, int top, int width, int height, int treeWidth);

struct ConnectionEntry
{
    QString name;
    QString connectionString;
};
// The one place that takes an entry apart and puts it together.
ConnectionEntry SplitConnectionEntry(const QString &entry);
QString JoinConnectionEntry(const QString &name, const QString &connectionString);
// Why a name cannot name a connection (blank, or holding '='); empty when it can.
QString ConnectionNameProblem(const QString &name);

// Stored strings hold no password: see settings/ConnectionSecrets.
void ReadConnections(QStringList *list);
int CountConnections();
// A string's password goes to the keyring; one the keyring does not take is dropped,
// and *notKept gets a sentence saying so for the user. Keyring entries that no
// connection refers to any more are removed.
bool WriteConnections(const QStringList *list, QStringList *notKept = nullptr);
// Moves the passwords an older settings file still holds in plain text out of it, as
// WriteConnections does; answers false when the file could not be rewritten.
bool MoveStoredPasswords(QStringList *notKept = nullptr);

QString ReadLatestConnection();
bool WriteLatestConnection(const QString &name);

bool ReadColorTasks();
bool WriteColorTasks(bool value);

bool ReadShowCompleted();
bool WriteShowCompleted(bool value);

// Where the store lives on disk, for tools and tests.
QString SettingsFilePath();
