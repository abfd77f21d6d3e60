/*
 * Builds a small modal choice between opening and saving an attachment, with OK and Cancel
 * buttons. The caller runs the dialog and reads operation() only once it was accepted. Both radio
 * buttons sit in one group box, so Qt's auto-exclusive buttons keep exactly one of them checked.
 */
#include "ui/task/AttachOperForm.h"

#include "ui/main/HelpContext.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmAttachOper::TfrmAttachOper(QWidget *parent)
    : QDialog(parent)
    , rgrpOperation(new QGroupBox(this))
    , rbOpen(new QRadioButton(QStringLiteral("&Open"), rgrpOperation))
    , rbSave(new QRadioButton(QStringLiteral("&Save"), rgrpOperation))
    , btnOk(new QPushButton(QStringLiteral("OK"), this))
    , btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmAttachOper"));
    setWindowTitle(QStringLiteral("Attachment"));
    setHelpContext(this, 100);
    rgrpOperation->setObjectName(QStringLiteral("rgrpOperation"));
    rbOpen->setObjectName(QStringLiteral("rbOpen"));
    rbSave->setObjectName(QStringLiteral("rbSave"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *choices = new QHBoxLayout(rgrpOperation);
    choices->addWidget(rbOpen);
    choices->addWidget(rbSave);
    // Open is preselected, so pressing OK or Enter at once opens the file.
    rbOpen->setChecked(true);

    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgrpOperation);
    layout->addLayout(buttons);
    // A fixed size makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmAttachOper::Operation TfrmAttachOper::operation() const
{
    // Only Save is tested, so every other state gives Open, the default set in the constructor.
    return rbSave->isChecked() ? Save : Open;
}
