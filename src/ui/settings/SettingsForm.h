#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// `frmSettings`: the named connections and the colouring of the project tree.
// Works on a copy of the connection list and stores it only on OK.
class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *parent = nullptr);

    const QStringList &connections() const { return m_connections; }

    void cmbConnectsChange();
    void chkColoringClick();
    void btnAddClick();
    void btnDelClick();
    void btnOkClick();

    QFrame *Bevel1;
    QCheckBox *chkColoring;
    QLabel *laConnections;
    QComboBox *cmbConnects;
    QToolButton *btnAdd;
    QToolButton *btnDel;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    int indexOfEntry(const QString &name) const;

    QStringList m_connections; // "name=connection string"
};
