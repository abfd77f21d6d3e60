#pragma once

#include "db/ConnectionString.h"
#include "db/FieldKind.h"

#include <QVariant>

// What differs between the engines, kept in one place: how values cross into
// and out of the database, so that whole days compare equal on both engines.
// A day column is matched as "col >= :Day and col < :NextDay" (a range as
// "col >= :From and col < :DayAfterTo"): true for dates and timestamps on
// PostgreSQL and for every text form starting with the day on SQLite, which
// other programs may write with a time.
class Dialect
{
public:
    explicit Dialect(Engine engine = Engine::None) : m_engine(engine) {}

    Engine engine() const { return m_engine; }

    // A value as it is bound to a statement parameter. Whole days travel as
    // dates (never as a midnight date-time, which engines shift or compare
    // unequal); SQLite keeps them as ISO text.
    QVariant toDb(const QVariant &value) const;

    // A value read from a column of the given kind, normalised: NULL becomes an
    // invalid QVariant, days become QDate, date-times QDateTime, fixed texts lose
    // their padding, numbers their engine-specific width.
    QVariant fromDb(const QVariant &value, FieldKind kind) const;

    // A condition that holds while a column still holds the value this
    // console read of it, compared by content: days by their day whatever the
    // form they are stored in, large objects by their bytes whatever their
    // storage type. Appends the values its parameters take.
    QString stillHolds(const QString &column, FieldKind kind, const QVariant &read, QVariantList *values) const;

    // An expression giving the day of a day or date-time column, one value per
    // day whatever form the day was stored in (for "distinct" and "group by").
    QString dayOf(const QString &column) const;

    // The kind Qt reports for a column whose declared kind we do not know.
    static FieldKind kindOfMetaType(int metaTypeId);

private:
    Engine m_engine;
};
