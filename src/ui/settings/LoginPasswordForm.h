#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// `frmLoginPassword`: the password of a member's server login, typed twice
// and never shown. OK is refused, with a message, for an empty password or
// two that differ.
class TfrmLoginPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLoginPassword(const QString &member, QWidget *parent = nullptr);

    QString password() const;

    QLabel *laMember;
    QLabel *laPassword;
    QLineEdit *edPassword;
    QLabel *laConfirm;
    QLineEdit *edConfirm;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void done(int result) override;
};
