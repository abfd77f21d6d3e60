#pragma once

#include <QDialog>

class QCheckBox;
class QDate;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;
#include <QStringList>
class TdmMain;

// `frmFilter`: which task types the tree lists, whether approved tasks are
// listed, and the timesheet's date range. It shows and collects the settings;
// the data module keeps them and the Filter command stores them.
class TfrmFilter : public QDialog
{
    Q_OBJECT
public:
    // Without a data module the controls stay as designed.
    explicit TfrmFilter(TdmMain *dm, QWidget *parent = nullptr);

    // Empties the list and adds the identifier of every checked type, top to bottom.
    void GetCheckedTypes(QStringList *types) const;

    // The earliest and latest day the pickers accept.
    static QDate firstDay();
    static QDate lastDay();

    QGroupBox *frame;
    QListWidget *CheckList;
    QCheckBox *chkComplete;
    QDateEdit *dpFromDate;
    QDateEdit *dpToDate;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void FormCreate(TdmMain *dm);
    // The picker the user did not touch follows, so the range is never reversed.
    void DatesChange(QDateEdit *changed);

    bool m_filling = false;
};
