#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// `frmLogin`: a stored connection, a user name and a password. The connection
// list is read when the dialog is made, so a connection added just before is offered.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // The connection string stored under a name (case ignored); "" when none.
    QString connectionString(const QString &name) const;

    QComboBox *cmbConnects;
    QLineEdit *edName;
    QLineEdit *edPassword;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void edNameChange();
    void cmbConnectsChange();

    QStringList m_connections; // "name=connection string"
};
