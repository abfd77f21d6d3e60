#pragma once

#include <QComboBox>
#include <QPointer>

#include <functional>

class DataSource;
class Dataset;
class Field;

// A drop-down list on a key field of a data source, offering the rows of a
// list dataset by name (the list field) and writing the chosen row's key.
// The value reaches the record as soon as it is chosen. Read-only lists can
// be focused and read but not changed.
class DbLookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &name);
    const QString &dataField() const { return m_fieldName; }
    Field *field() const;

    void setListSource(Dataset *list, const QString &keyField, const QString &listField);
    Dataset *listSource() const { return m_list; }

    // An extra check of a chosen key: answers the message that refuses it, or "".
    std::function<QString(const QVariant &)> check;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The key of the chosen row; invalid when none.
    QVariant keyValue() const;
    // Puts the record into editing and writes a key (invalid: NULL). False when refused.
    bool writeKey(const QVariant &key);

    void reload();

signals:
    // Delete was pressed in a list that may be changed.
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showPopup() override;

private:
    void fillList();
    void userChose(int index);

    DataSource *m_source = nullptr;
    QString m_fieldName;
    QPointer<Dataset> m_list;
    QString m_keyField, m_listField;
    bool m_readOnly = false;
    bool m_loading = false;
};
