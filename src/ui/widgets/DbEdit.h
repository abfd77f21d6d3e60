#pragma once

#include <QLineEdit>

#include <functional>

class DataSource;
class Field;

// An edit box on one field of a data source. Typing puts the record into
// editing; the text reaches the field when the box is left, when the data
// source saves, or through writeToField. Text that does not fit the field is
// refused with a message and the box shows the stored value again.
class DbEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &name);
    const QString &dataField() const { return m_fieldName; }
    Field *field() const;

    // An extra check of a typed value: answers the message that refuses it, or "".
    std::function<QString(const QVariant &)> check;

    // Writes the text into the field when it differs. False when it was refused.
    bool writeToField();
    // Shows the field's current value.
    void reload();

signals:
    // The user's typed text was refused and the record was put back.
    void refused();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userEdited();

    DataSource *m_source = nullptr;
    QString m_fieldName;
    bool m_loading = false;
    bool m_modified = false;
};
