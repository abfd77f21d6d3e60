/*
 * Builds the name dialog: a framed label and line edit over OK and Cancel, where OK is the default
 * button and accepts, and Cancel rejects. Every change to the edit's text runs edNameChange
 * through textChanged, and that is the only place OK gets enabled. A caller that presets the text
 * with setText also fires textChanged, so a prefilled name enables OK at once. The caller reads
 * edName after the dialog closes.
 */
#include "ui/main/RenameForm.h"

#include "platform/Help.h"
#include "ui/main/HelpContext.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRename::TfrmRename(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(QStringLiteral("Create new"));
    // CustomizeWindowHint switches off the default decorations, so only a title and a close button
    // are shown: no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::NameDialog);

    frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("frame"));
    laName = new QLabel(QStringLiteral("Name:"), frame);
    laName->setObjectName(QStringLiteral("laName"));
    // A project's name stands here on a rename: shown as written, never as a mnemonic.
    laName->setTextFormat(Qt::PlainText);
    edName = new QLineEdit(frame);
    edName->setObjectName(QStringLiteral("edName"));
    // The minimum width follows the font: with an average character width of 7 pixels the edit
    // starts at 36 × 7 = 252 pixels.
    edName->setMinimumWidth(edName->fontMetrics().averageCharWidth() * 36);
    laName->setBuddy(edName);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // Off at start because the edit starts empty, so Enter cannot accept an empty name.
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(laName);
    inner->addWidget(edName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(edName, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(edName, &QLineEdit::textChanged, this, &TfrmRename::edNameChange);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edName->setFocus();
}

void TfrmRename::edNameChange()
{
    // A plain isEmpty test with no trimming: a text of one blank enables OK.
    btnOk->setEnabled(!edName->text().isEmpty());
}
