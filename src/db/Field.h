#pragma once

#include "db/FieldKind.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class Dataset;

// One column of a dataset, or a lookup that shows a column of another dataset
// by key. Values are read from and written to the dataset's current row.
class Field
{
public:
    const QString &name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    int size() const { return m_size; }
    Dataset *dataset() const { return m_dataset; }

    // Presentation and rules used by bound controls and by posting.
    bool readOnly = false;
    bool required = false;
    bool visible = true;
    QString displayLabel;        // empty: the name
    int displayWidth = 0;        // in characters; 0: from the size

    QString label() const { return displayLabel.isEmpty() ? m_name : displayLabel; }

    bool isLookup() const { return m_lookupDataset != nullptr; }
    Dataset *lookupDataset() const { return m_lookupDataset; }
    const QString &keyField() const { return m_keyField; }
    const QString &lookupKeyField() const { return m_lookupKeyField; }
    const QString &lookupResultField() const { return m_lookupResultField; }

    QVariant value() const;
    // The stored value, from before the current edit (NULL for a new row).
    QVariant oldValue() const;
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    bool isNull() const;

    int asInteger() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    QString asString() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const { return value().toByteArray(); }

    // Large objects: the whole file into this field of the current row, and
    // this field whole into a file. Both throw DbError.
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path) const;

private:
    friend class Dataset;
    Field(Dataset *dataset, QString name, FieldKind kind, int size)
        : m_dataset(dataset), m_name(std::move(name)), m_kind(kind), m_size(size)
    {
    }

    Dataset *m_dataset;
    QString m_name;
    FieldKind m_kind;
    int m_size;
    int m_column = -1;        // index into the row; -1 for a lookup
    bool m_persistent = false;
    Dataset *m_lookupDataset = nullptr;
    QString m_keyField, m_lookupKeyField, m_lookupResultField;
};
