#pragma once

#include <QDialog>

class DataSource;
class DbEdit;
class DbGrid;
class QFrame;
class QPushButton;
class TdmMain;

// `frmTypes`: adds, renames and deletes task types on the data module's
// `Types`; a type is saved when its row is posted with Enter.
class TfrmTypes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTypes(TdmMain *dm, QWidget *parent = nullptr);

    void btnAddClick();
    void btnDelClick();
    void dsTypesDataChange();
    bool FormCloseQuery() const;

    DataSource *dsTypes;
    QFrame *Bevel1;
    DbGrid *grdTypes;
    DbEdit *Edit;
    QPushButton *btnAdd;
    QPushButton *btnDel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // Enter and Esc while a type is pending; false lets the key pass on.
    bool FormKeyDown(int key);

    TdmMain *m_dm;
    bool m_manager = false;
};
