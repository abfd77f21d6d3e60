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
enum class Kind { None, Busy, ReadOnly, Full, Damaged, NotADatabase, IoError, Reference, Permission, TooBig };
Kind kindOf(Engine engine, const QString &nativeCode, const QString &databaseText);

// Plain words for a server login that failed (no answer within the timeout,
// not running, unknown name or database, refused password, a server
// certificate not trusted or not made out to the host, no SSL where the
// connection requires it); empty when the engine's text is all there is.
QString connectFailure(const QString &server, const QString &database, const QString &engineText, int timeoutSeconds);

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
