#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// `frmAbout`: who makes Velmora. Shown modally from the About button, and
// without its OK button as the splash while the program starts.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // The splash: no OK button, shown at once without waiting.
    void showAsSplash();

    void laWebClick();

    QLabel *imgIcon;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *laWeb;
    QPushButton *btnOk;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
