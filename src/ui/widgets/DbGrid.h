#pragma once

#include <QTableView>

class DataSource;
class DatasetModel;
class Field;

// A grid on a data source: its current row is the dataset's current row, and
// leaving a row posts it (a refused row keeps the grid on it). Keys as in a
// desktop database grid: Insert starts a new row, Ctrl+Delete deletes the
// current one (asking first), Escape gives up the pending row, Enter posts it,
// Tab moves between columns, Ctrl+Tab out of the grid. Dates get a calendar editor, lookup fields a list.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    DatasetModel *datasetModel() const { return m_model; }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    // Column widths from the fields' display widths, in characters of the grid's font.
    void fitColumnsToFields();

    // The grid's own actions, also run by a navigator; false when refused.
    bool insertRow();
    bool deleteRow();
    bool postRow();
    bool cancelRow();
    // Hands an open cell editor's value to the record.
    bool commitEditor();

signals:
    // The current column changed (to column).
    void columnEntered(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void followDataset();
    void closeOpenEditor();

    DataSource *m_source = nullptr;
    DatasetModel *m_model;
    bool m_readOnly = false;
    bool m_confirmDelete = true;
    bool m_following = false;
    bool m_moving = false;
    QList<int> m_widths;
};
