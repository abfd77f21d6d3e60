/*
 * Asks for a new server login password for a named member, typed twice into hidden fields. OK and
 * Return come through done, which accepts only a non-empty password typed the same both times.
 * Otherwise it warns, clears both fields and keeps the dialog open. After an accepted run the
 * caller reads the result with password().
 */
#include "ui/settings/LoginPasswordForm.h"

#include "platform/Help.h"
#include "platform/Messages.h"
#include "ui/main/HelpContext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLoginPassword::TfrmLoginPassword(const QString &member, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLoginPassword"));
    setWindowTitle(QStringLiteral("Velmora - Server login"));
    // The title bar keeps only a title and a close button: no minimise, maximise or context-help
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::Members);

    laMember = new QLabel(QStringLiteral("The server login of %1").arg(member), this);
    laMember->setObjectName(QStringLiteral("laMember"));
    laMember->setTextFormat(Qt::PlainText); // a member's name, never markup
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edConfirm = new QLineEdit(this);
    edConfirm->setObjectName(QStringLiteral("edConfirm"));
    for (QLineEdit *e : {edPassword, edConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        // About thirty average characters wide, so the width follows the font.
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 30);
    }
    laPassword = new QLabel(QStringLiteral("New &password:"), this);
    laPassword->setObjectName(QStringLiteral("laPassword"));
    laPassword->setBuddy(edPassword);
    laConfirm = new QLabel(QStringLiteral("&Type it again:"), this);
    laConfirm->setObjectName(QStringLiteral("laConfirm"));
    laConfirm->setBuddy(edConfirm);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *fields = new QFormLayout;
    fields->addRow(laPassword, edPassword);
    fields->addRow(laConfirm, edConfirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laMember);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab goes from the password to its confirmation, then to OK and Cancel.
    setTabOrder(edPassword, edConfirm);
    setTabOrder(edConfirm, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edPassword->setFocus();
}

QString TfrmLoginPassword::password() const
{
    return edPassword->text();
}

void TfrmLoginPassword::done(int result)
{
    // Cancel, Escape and the close button arrive as Rejected and pass straight to QDialog::done.
    if (result == QDialog::Accepted) {
        QString problem;
        // The empty check comes first, so two empty fields that match are still refused.
        if (edPassword->text().isEmpty())
            problem = QStringLiteral("Please type a password: a login needs one.");
        else if (edPassword->text() != edConfirm->text())
            problem = QStringLiteral("The two passwords differ. Please type the same password twice.");
        if (!problem.isEmpty()) {
            Messages::instance().warning(windowTitle(), problem);
            // Neither is shown, so neither can be told apart from the other: both again.
            edPassword->clear();
            edConfirm->clear();
            edPassword->setFocus();
            // Returning without QDialog::done keeps the dialog open and its exec running.
            return;
        }
    }
    QDialog::done(result);
}
