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

bool ReadWindowLayout(int &left, int &top, int &width, int &height, int &treeWidth);
bool WriteWindowLayout(int left, int top, int width, int height, int treeWidth);

void ReadConnections(QStringList *list);
int CountConnections();
bool WriteConnections(const QStringList *list);

QString ReadLatestConnection();
bool WriteLatestConnection(const QString &name);

bool ReadColorTasks();
bool WriteColorTasks(bool value);

bool ReadShowCompleted();
bool WriteShowCompleted(bool value);

// Where the store lives on disk, for tools and tests.
QString SettingsFilePath();
