#include "db/Values.h"

#include "db/DbError.h"

#include <cmath>

namespace Values {

void checkText(const QString &text)
{
    if (text.contains(QChar(0)))
        throw DbError(QStringLiteral("The text contains a NUL character (code 0), which cannot be stored. "
                                     "Remove it and try again."));
}

void check(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::QString:
        checkText(value.toString());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble()))
            throw DbError(QStringLiteral("\"%1\" is not a valid number.").arg(value.toString()));
        break;
    default:
        break;
    }
}

} // namespace Values
