#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

// "Attachment": asks whether to open the chosen attachment or save a copy.
// It has no behaviour of its own; the caller reads the choice.
class TfrmAttachOper : public QDialog
{
    Q_OBJECT
public:
    enum Operation { Open = 0, Save = 1 };

    explicit TfrmAttachOper(QWidget *parent = nullptr);
    Operation operation() const;

    QGroupBox *rgrpOperation;
    QRadioButton *rbOpen;
    QRadioButton *rbSave;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
