/*
 * Checks values before they are stored, and compares values as keys across differing variant
 * types. check refuses text holding a NUL and non-finite floats. keyText gives one text for equal
 * numbers of different types, and same uses it after handling NULLs and byte arrays.
 */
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

QString keyText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A whole double prints as an integer, so 3.0 gives "3" and matches an integer key 3; 2.5
        // gives "2.5", with up to 17 significant digits so the text reads back as the same double.
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    default:
        return v.toString();
    }
}

bool same(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    // Two NULLs are the same; a NULL and any value are not.
    if (an || bn)
        return an == bn;
    // If either side is a byte array, both are compared byte by byte.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return keyText(a) == keyText(b);
}

} // namespace Values
