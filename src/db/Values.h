#pragma once

#include <QString>
#include <QVariant>

// Values no engine stores faithfully are refused before a statement is sent:
// SQLite would cut a text at a NUL after its length was checked, and PostgreSQL
// would answer with a syntax error quoting the whole statement; a NaN or an
// infinity would make every sum and limit over the column meaningless.
namespace Values {

void checkText(const QString &text);  // throws DbError
void check(const QVariant &value);    // throws DbError

// A value as text for comparing keys: 3.0 and 3 give the same text.
QString keyText(const QVariant &value);
// Whether two cell values are equal; NULL equals only NULL.
bool same(const QVariant &a, const QVariant &b);

} // namespace Values
