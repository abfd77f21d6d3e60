#pragma once

#include <QString>
#include <QVariant>

class Field;

// How bound controls show a field's value as text and read typed text back.
namespace FieldText {

QString display(const Field *field, const QVariant &value);
// The text as a value of the field's kind; an empty text is NULL. Throws
// DbError with a message for the user when the text does not fit the kind.
QVariant parse(const Field *field, const QString &text);

} // namespace FieldText
