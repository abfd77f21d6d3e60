#pragma once

#include <QTextEdit>

class DataSource;
class Field;

// A rich-text editor on a binary field holding an RTF document. Typing puts
// the record into editing; the document reaches the field when the editor is
// left or the data source saves. A NULL field shows an empty document.
class DbRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit DbRichEdit(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setDataField(const QString &name);
    const QString &dataField() const { return m_fieldName; }
    Field *field() const;

    // Writes the document into the field when it was changed. False when refused.
    bool writeToField();
    void reload();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void userChanged();

    DataSource *m_source = nullptr;
    QString m_fieldName;
    bool m_loading = false;
    bool m_modified = false;
};
