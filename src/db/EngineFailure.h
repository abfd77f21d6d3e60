#pragma once

#include "db/Dialect.h"

#include <QString>

class QSqlError;

// Plain words for the refusals of an engine a user can cause (a busy or
// read-only database, a full disk, a damaged file, a reference to an item
// deleted meanwhile, a server that does not answer). Empty when the failure
// has no plainer words than the engine's own.
namespace EngineFailure {

QString plainWords(Engine engine, const QSqlError &error, const QString &statement);

// What kind of refusal an engine's error code stands for.
enum class Kind { None, Busy, ReadOnly, Full, Damaged, NotADatabase, IoError, Reference, Permission, TooBig, ServerRefused };
Kind kindOf(Engine engine, const QString &nativeCode, const QString &databaseText);

// A change the server's rights or booking rules refused (SQLSTATE class VM,
// raised by the triggers of a secured database): their own sentence, "The
// server refused this change: ...", is all the user needs to read.
inline constexpr char kServerRefusalClass[] = "VM";
QString serverRefusal(const QString &databaseText);
// Whether a failure's code is a refusal by the server's rights (VM001, or
// grants and row-level security: 42501): trying the same change again cannot
// succeed. The booking rules' refusals (VM002) can be corrected.
bool refusedByRights(const QString &nativeCode);

// Plain words for a server login that failed (no answer within the timeout,
// not running, unknown name or database, refused password or login, no
// right to connect to the database, a server certificate not trusted or not
// made out to the host, no SSL where the connection requires it); empty when
// the engine's text is all there is.
QString connectFailure(const QString &server, const QString &database, const QString &engineText, int timeoutSeconds);
// Whether a failed server login was a refused user name or password.
bool loginRefused(const QString &engineText);

// Texts shared with the checks that find these states before the engine does.
QString busy();
QString readOnly();
QString noAnswer(int seconds);
// A save that waited for a row another console holds until the statement
// timeout ended it (SQLSTATE 57014 while waiting for a lock).
QString itemInUse();
bool waitedForLock(const QString &databaseText, const QString &statement);
// A SQLite file found damaged while working: the console writes no more.
QString stoppedWriting();

} // namespace EngineFailure
