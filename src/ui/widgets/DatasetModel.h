#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

#include <vector>

class DataSource;
class Dataset;
class Field;

// A table model over the visible rows of a data source's dataset: one column
// per visible field (or the fields named), titled by their labels, and a row
// header that marks the current row and its state. Writing a cell moves to
// its row, puts the row into editing and sets the field; a refusal leaves the
// row as it was and is reported by the data source's rules.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Dataset *dataset() const;
    // The fields to show, by name; empty: every visible field in order.
    void setColumns(const QStringList &fieldNames);
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setColumnReadOnly(int column, bool readOnly);
    bool isColumnReadOnly(int column) const;

    // How many cell writes were refused so far; a grid compares it around a commit.
    int refusedWrites() const { return m_refused; }

    // Row header texts for the current row in each state.
    static QString indicator(int state);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();
    void currentMoved();
    void refreshRow(int row);

    DataSource *m_source = nullptr;
    QStringList m_names;
    std::vector<Field *> m_columns;
    QSet<int> m_readOnlyColumns;
    bool m_readOnly = false;
    int m_rows = 0;
    int m_current = -1;
    int m_refused = 0;
};
