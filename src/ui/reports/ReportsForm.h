#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class TdmMain;

// `frmReports`: choose a report, set its options, preview or print it.
class TfrmReports : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReports(TdmMain *dm, QWidget *parent = nullptr);

    // The main window's Reports command: a fresh dialog each time, run modally.
    static void execute(TdmMain *dm, QWidget *parent);

    // Defaults: no report chosen, the range from the last Sunday to `today`.
    void FormCreate(const QDate &today = QDate::currentDate());
    void lbReportsClick();
    void DatesChange(QDateEdit *changed);
    void btnRintPreviewClick(QPushButton *sender);

    QLabel *laSelReport, *laDateFrom, *laDateTo;
    QListWidget *lbReports;
    QDateEdit *dpFromDate, *dpToDate;
    QCheckBox *chkCompleted;
    QPushButton *btnPreview, *btnPrint, *btnCancel;

private:
    QString selectedReport() const;

    TdmMain *dm;
};
