/*
 * Builds the login dialog: a sorted list of stored connection names, an upper-case user name and a
 * password. The constructor reads the stored entries, fills the combo, preselects the latest used
 * connection and sets the password hint for it. The caller reads the chosen name, user and
 * password after acceptance and looks up the string through connectionString. OK stays disabled
 * until a user name is typed while a connection is chosen.
 */
#include "ui/main/LoginForm.h"

#include "db/ConnectionString.h"
#include "platform/Help.h"
#include "settings/ConnectionSecrets.h"
#include "settings/RegisterUnt.h"
#include "ui/main/HelpContext.h"

#include <QCollator>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Member names are kept in capitals; typing or pasting converts as it goes.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Rewriting the input in place makes the field show capitals; every input is Acceptable,
        // so nothing is refused, e.g. "smith" becomes "SMITH".
        input = input.toUpper();
        return Acceptable;
    }
};

QString entryName(const QString &entry)
{
    return SplitConnectionEntry(entry).name;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velmora login"));
    // A dialog's border: a caption and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setHelpContext(this, Help::Login);

    cmbConnects = new QComboBox(this);
    cmbConnects->setObjectName(QStringLiteral("cmbConnects"));
    cmbConnects->setEditable(false);
    cmbConnects->setMinimumContentsLength(22);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(30);
    edName->setValidator(new UpperCase(edName));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // Enabled later only by edNameChange.
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Connection:"), cmbConnects);
    form->addRow(QStringLiteral("User &Name:"), edName);
    form->addRow(QStringLiteral("&Password:"), edPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(cmbConnects, edName);
    setTabOrder(edName, edPassword);
    setTabOrder(edPassword, btnCancel);
    setTabOrder(btnCancel, btnOk);

    connect(edName, &QLineEdit::textChanged, this, &TfrmLogin::edNameChange);
    connect(cmbConnects, &QComboBox::currentIndexChanged, this, &TfrmLogin::cmbConnectsChange);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    ReadConnections(&m_connections);
    QStringList names;
    for (const QString &entry : std::as_const(m_connections))
        names << entryName(entry);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case-insensitive collation orders "alpha" before "Beta" rather than after it.
    std::sort(names.begin(), names.end(), collator);
    cmbConnects->addItems(names);
    // MatchFixedString compares without case; a latest connection that is no longer stored gives
    // -1, which leaves nothing selected.
    cmbConnects->setCurrentIndex(cmbConnects->findText(ReadLatestConnection(), Qt::MatchFixedString));
    // Called directly because the signal does not fire when the index stays where addItems put it,
    // e.g. 0 when the first name is the latest.
    cmbConnectsChange();
    // With the usual connection chosen, the name is what is left to type.
    if (cmbConnects->currentIndex() >= 0)
        edName->setFocus();
}

QString TfrmLogin::connectionString(const QString &name) const
{
    for (const QString &entry : m_connections) {
        // The first entry whose name matches wins when two names differ only in case.
        if (entryName(entry).compare(name, Qt::CaseInsensitive) == 0)
            return SplitConnectionEntry(entry).connectionString;
    }
    return {};
}

void TfrmLogin::cmbConnectsChange()
{
    // A string with a server account of its own and no password kept for it takes
    // the password typed here.
    ConnectionString cs;
    const QString text = connectionString(cmbConnects->currentText());
    QString hint, tip;
    // The hint is set only when the string parses, has an account key and carries no Password of
    // its own; otherwise placeholder and tooltip are both cleared.
    if (ConnectionString::parse(text, &cs, nullptr) && !ConnectionSecrets::accountKey(text).isEmpty()
        && !cs.contains(QStringLiteral("Password"))) {
        const QString account = cs.value(QStringLiteral("User ID"));
        // When the string refers to the account's own key, the password comes from the keyring;
        // otherwise the user must type that account's password.
        if (ConnectionSecrets::referencedKey(text) == ConnectionSecrets::accountKey(text)) {
            hint = QStringLiteral("kept in the keyring");
        } else {
            hint = QStringLiteral("for %1").arg(account);
            tip = QStringLiteral("The password of the server account %1, which this connection uses; "
                                 "it is not stored.").arg(account);
        }
    }
    edPassword->setPlaceholderText(hint);
    edPassword->setToolTip(tip);
}

void TfrmLogin::edNameChange()
{
    // A name of spaces only counts as empty.
    btnOk->setEnabled(!edName->text().trimmed().isEmpty() && cmbConnects->currentIndex() >= 0);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    // Centred on the screen rather than on the main window behind it.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}
