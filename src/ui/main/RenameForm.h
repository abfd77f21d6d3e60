#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// `frmRename`: one name to type, for creating or renaming a project. The
// caller sets the caption (and, for a rename, the label and the text).
class TfrmRename : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRename(QWidget *parent = nullptr);

    // OK only with some text; a text of blanks counts as some.
    void edNameChange();

    QGroupBox *frame;
    QLabel *laName;
    QLineEdit *edName;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
