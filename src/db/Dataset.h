#pragma once

#include "db/Command.h"
#include "db/Field.h"

#include <QHash>
#include <QObject>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class Connection;

// A static snapshot of rows held in memory: a query with ":Name" parameters,
// or a whole table opened by its name. Changes of the current row are written
// back to one table by its key. Handlers refuse by throwing Abort (after
// their own message, or none) and see the dataset in the state they name.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(Dataset &)>;
    using Row = QVector<QVariant>;

    Dataset(Connection *connection, const QString &name, QObject *parent = nullptr);

    // Codes of the DbError a save throws when another console changed or
    // deleted the row since it was read.
    static constexpr const char *kConflictCode = "velmora:changed";
    static constexpr const char *kDeletedCode = "velmora:deleted";
    ~Dataset() override;

    Connection *connection() const { return m_connection; }
    QString name() const { return objectName(); }

    // --- Source -----------------------------------------------------------
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    void setTableName(const QString &table, const QString &orderBy = {});
    const QString &tableName() const { return m_table; }

    QStringList parameterNames() const { return m_parsed.parameters; }
    void setParameter(const QString &name, const QVariant &value); // every occurrence
    void setParameters(const QVariantList &values);                 // by position
    QVariant parameter(const QString &name) const;

    // The table changes are written to, and its key; inferred for whole tables
    // and single-table queries. A key of every column serves a table without one.
    void setUpdateTable(const QString &table, const QStringList &keyFields = {});
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // --- Fields -----------------------------------------------------------
    // Defined fields survive closing; once any is defined the dataset shows
    // exactly the defined ones, in definition order.
    Field *defineField(const QString &name, FieldKind kind = FieldKind::Unknown, int size = 0);
    Field *defineLookupField(const QString &name, const QString &keyField, Dataset *lookup,
                             const QString &lookupKeyField, const QString &lookupResultField, int size = 0);
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws DbError when missing
    const std::vector<Field *> &fields() const { return m_fieldList; }

    // --- Lifecycle and navigation ----------------------------------------
    void open();
    void close();
    void requery();          // runs the statement again; the first row becomes current
    void openOrRequery();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recordCount() const { return m_view.size(); }

    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_cursor; } // 0-based among visible rows; -1 when empty
    void setRecNo(int index);

    // Finds the first visible row whose field equals value and makes it
    // current; false leaves the current row as it was.
    bool locate(const QString &field, const QVariant &value);
    // The result field of the first row whose key field equals keyValue,
    // without moving; invalid when none.
    QVariant lookup(const QString &keyField, const QVariant &keyValue, const QString &resultField) const;

    // A row filter "FIELD = value [and FIELD = value ...]", in force while filtered.
    void setFilter(const QString &filter);
    const QString &filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // --- Editing ------------------------------------------------------------
    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row at the end
    void post();
    void cancel();
    void remove();  // deletes the current row
    // Runs canDelete for the current row: a grid asks it before it asks the
    // user, so a delete the rules refuse is never confirmed first.
    void checkDelete();

    // Value of a visible row without moving to it (for grids).
    QVariant valueAt(int row, const Field *field) const;

    // --- Bound controls -------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // A mark owners may use for their own bookkeeping.
    int tag = 0;

    Handler beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost, beforeCancel,
        afterCancel, canDelete, beforeDelete, afterDelete, afterOpen, afterScroll;

signals:
    void rowsReset();              // opened, closed, re-queried, rows added or removed
    void currentChanged();         // another row became current
    void stateChanged();
    void fieldChanged(Field *field);

private:
    friend class Field;
    friend class Connection;

    struct FilterTerm
    {
        QString field;
        QVariant value;
    };

    void ensureOpen() const;
    void ensureBrowse();
    void refuseReadOnly() const;             // posts a pending edit first
    void fetch();
    void bindFields(const QStringList &columns, const QVector<FieldKind> &kinds);
    void rebuildView();
    bool passesFilter(const Row &row) const;
    void setState(State state);
    void moveTo(int index);
    void dropCurrentRow();
    void notifyReset();
    void notifyCurrent();
    void runHandler(const Handler &handler) { if (handler) handler(*this); }
    int rowIndex() const { return m_cursor >= 0 ? m_view[m_cursor] : -1; }
    QVariant currentValue(const Field *field) const;
    QVariant storedValue(const Field *field) const;
    void setFieldValue(Field *field, const QVariant &value);
    void writeInsert();
    void writeUpdate();
    void writeDelete();
    bool tryUpdate();
    bool reconcileWithStored();
    [[noreturn]] void raiseWriteConflict(const QStringList &shown);
    void resolveUpdateTable();
    void resolveWriteColumns();
    QString whereKey(QVariantList *values) const;
    bool belongsToUpdateTable(const Field *field) const;
    void invalidateLookupCache() { ++m_generation; }

    Connection *m_connection;
    QString m_sql;
    QString m_table;
    QString m_orderBy;
    ParsedSql m_parsed;
    QVariantList m_paramValues;

    QString m_updateTable;
    QStringList m_keyFields;
    bool m_updateTableResolved = false;
    // Per column of the last opening: written back, or the table's identity.
    QVector<bool> m_writable;
    QString m_identity;
    bool m_writeColumnsResolved = false;
    bool m_readOnly = false;

    std::vector<std::unique_ptr<Field>> m_fieldStore;
    std::vector<Field *> m_fieldList;
    QStringList m_columns;
    QVector<FieldKind> m_columnKinds;

    QVector<Row> m_rows;
    QVector<int> m_view;      // indexes into m_rows of the visible rows, in order
    int m_cursor = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    Row m_buffer;             // the current row's values while editing

    QString m_filter;
    bool m_filtered = false;
    QVector<FilterTerm> m_filterTerms;

    int m_disableCount = 0;
    quint64 m_generation = 0;
    mutable quint64 m_lookupGeneration = ~quint64(0);
    mutable QHash<QString, QHash<QString, int>> m_lookupIndex; // key field -> value text -> row
};
