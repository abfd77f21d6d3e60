/*
 * Builds the dialog that edits a connection string for either an embedded SQLite file or a
 * PostgreSQL server, and the ConnectionEditor that runs it. The constructor parses the given
 * string into m_original and fills both pages of fields from it, while the Kind combo decides
 * which page is shown. connectionString() rebuilds a string from the shown page's fields on top of
 * m_original; testConnection and createDatabase act on those fields and put their outcome in the
 * result label, which any field change clears. edit() returns the rebuilt string only when the
 * dialog is accepted.
 */
#include "platform/QtConnectionEditor.h"

#include "platform/WaitCursor.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/SslOptions.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "settings/ConnectionSecrets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One key both reads the file path from the original string and writes it back, so the two sides
// cannot drift apart.
const QString DataSource = QStringLiteral("Data Source");
const QString FileFilter = QStringLiteral("Velmora databases (*.db *.sqlite);;All files (*)");
const QString CertificateFilter = QStringLiteral("Certificates (*.crt *.pem *.cer);;All files (*)");

// What each SSL mode does, from the weakest to the strongest.
const struct
{
    // Only the mode is written into the connection string, as the combo item's data; the
    // description appears only in the item's label.
    const char *mode;
    const char *does;
} SslModes[] = {
    {"disable", "never encrypted"},
    {"prefer", "encrypted when the server offers it"},
    {"require", "always encrypted, the server not checked"},
    {"verify-ca", "encrypted, the server's certificate checked"},
    {"verify-full", "encrypted, the certificate and the host name checked"},
};

// The object name lets a script find the control by name.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog push buttons are auto-default, so without this Enter in a field could press
    // Browse or Test instead of OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ConnectionEditorDialog::ConnectionEditorDialog(const QString &connectionString, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgConnectionEditor"));
    setWindowTitle(QStringLiteral("Connection"));
    // A dialog's border: a caption and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Any parse message is dropped; whatever m_original holds decides the starting kind, and a
    // string whose engine is not PostgreSQL opens on the file page.
    ConnectionString::parse(connectionString, &m_original, nullptr);
    const bool server = m_original.engine() == Engine::PostgreSQL;

    m_provider = new QComboBox(this);
    m_provider->setObjectName(QStringLiteral("cmbProvider"));
    // The engine is kept as int item data and turned back into an Engine in connectionString().
    m_provider->addItem(QStringLiteral("SQLite database file"), int(Engine::SQLite));
    m_provider->addItem(QStringLiteral("PostgreSQL server"), int(Engine::PostgreSQL));
    // Index 1 is the PostgreSQL item added just above; showPage relies on the same order, 0 for
    // the file page and 1 for the server page.
    m_provider->setCurrentIndex(server ? 1 : 0);

    // An embedded file: choose one or make a new, empty database.
    auto *filePage = new QWidget(this);
    m_file = lineEdit(filePage, "edFile", server ? QString() : m_original.value(DataSource));
    QPushButton *browse = button(filePage, "btnBrowse", QStringLiteral("&Browse..."));
    QPushButton *create = button(filePage, "btnCreate", QStringLiteral("Create a &new, empty database here"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto *fileForm = new QFormLayout(filePage);
    fileForm->setContentsMargins(0, 0, 0, 0);
    fileForm->addRow(QStringLiteral("&File:"), fileRow);
    auto *createRow = new QHBoxLayout;
    createRow->addWidget(create);
    createRow->addStretch();
    fileForm->addRow(QString(), createRow);
    // labelForField answers the label addRow made for the row; the buddy lets the &F mnemonic
    // focus the edit, which a layout row cannot take on its own.
    qobject_cast<QLabel *>(fileForm->labelForField(fileRow))->setBuddy(m_file);

    // A server: where it is and whom to log in as.
    auto *serverPage = new QWidget(this);
    // A string that is not a server one still gets usable server defaults, localhost here and 5432
    // for the port.
    m_host = lineEdit(serverPage, "edHost", server ? m_original.value(QStringLiteral("Host")) : QStringLiteral("localhost"));
    m_port = new QSpinBox(serverPage);
    m_port->setObjectName(QStringLiteral("edPort"));
    m_port->setRange(1, 65535);
    // A non-numeric port gives 0 from toInt, which the spin box clamps to its minimum: "Port=abc"
    // shows as 1.
    m_port->setValue(server && m_original.contains(QStringLiteral("Port")) ? m_original.value(QStringLiteral("Port")).toInt() : 5432);
    m_database = lineEdit(serverPage, "edDatabase", server ? m_original.value(QStringLiteral("Database")) : QString());
    m_user = lineEdit(serverPage, "edUser", server ? m_original.value(QStringLiteral("User ID")) : QString());
    m_password = lineEdit(serverPage, "edPassword", server ? m_original.value(QStringLiteral("Password")) : QString());
    m_password->setEchoMode(QLineEdit::Password);
    // The hint appears only when the string's referenced keyring key is non-empty and equals the
    // account key derived from the same string.
    if (server && ConnectionSecrets::referencedKey(connectionString) == ConnectionSecrets::accountKey(connectionString)
        && !ConnectionSecrets::referencedKey(connectionString).isEmpty())
        m_password->setPlaceholderText(QStringLiteral("kept in the keyring; type to replace"));
    // An empty user is removed from the string by connectionString(), not written as an empty
    // value.
    m_user->setPlaceholderText(QStringLiteral("empty: each member logs in as themselves"));
    auto *serverForm = new QFormLayout(serverPage);
    serverForm->setContentsMargins(0, 0, 0, 0);
    serverForm->addRow(QStringLiteral("&Host:"), m_host);
    serverForm->addRow(QStringLiteral("P&ort:"), m_port);
    serverForm->addRow(QStringLiteral("&Database:"), m_database);
    serverForm->addRow(QStringLiteral("&User:"), m_user);
    serverForm->addRow(QStringLiteral("&Password:"), m_password);
    // This must come before the textChanged connections below, which use m_sslMode and
    // m_sslRootCert created here.
    addSslFields(serverPage, serverForm);

    // Only the fields of the chosen kind are shown, and the dialog fits them.
    auto showPage = [filePage, serverPage](int index) {
        filePage->setVisible(index == 0);
        serverPage->setVisible(index == 1);
    };
    showPage(m_provider->currentIndex());
    connect(m_provider, &QComboBox::currentIndexChanged, this, showPage);

    QPushButton *test = button(this, "btnTest", QStringLiteral("&Test connection"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("laTestResult"));
    m_result->setWordWrap(true);
    m_result->setMinimumWidth(360);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(test, 0, Qt::AlignTop);
    testRow->addWidget(m_result, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("&Kind:"), m_provider);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(filePage);
    layout->addWidget(serverPage);
    layout->addSpacing(6);
    layout->addLayout(testRow);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // A fixed-size layout resizes the dialog to its size hint, so it shrinks or grows when the
    // shown page changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A result speaks of the fields as they were tested; any change makes it stale.
    for (QLineEdit *edit : {m_file, m_host, m_database, m_user, m_password, m_sslRootCert})
        connect(edit, &QLineEdit::textChanged, this, &ConnectionEditorDialog::clearResult);
    connect(m_sslMode, &QComboBox::currentIndexChanged, this, &ConnectionEditorDialog::clearResult);
    connect(m_port, &QSpinBox::valueChanged, this, &ConnectionEditorDialog::clearResult);
    // A change of kind also makes a shown result stale.
    connect(m_provider, &QComboBox::currentIndexChanged, this, &ConnectionEditorDialog::clearResult);

    connect(browse, &QPushButton::clicked, this, &ConnectionEditorDialog::chooseFile);
    connect(create, &QPushButton::clicked, this, &ConnectionEditorDialog::createDatabase);
    connect(test, &QPushButton::clicked, this, &ConnectionEditorDialog::testConnection);
}

QString ConnectionEditorDialog::connectionString() const
{
    const auto engine = Engine(m_provider->currentData().toInt());
    // Keys the editor does not show survive when the kind stays the same.
    ConnectionString cs = engine == m_original.engine() ? m_original : ConnectionString();
    cs.setValue(QStringLiteral("Provider"), ConnectionString::providerName(engine));
    // A cleared field removes its key instead of writing an empty value; the port never takes this
    // branch, as a number is never empty.
    auto set = [&cs](const QString &key, const QString &value) {
        if (value.isEmpty())
            cs.remove(key);
        else
            cs.setValue(key, value);
    };
    if (engine == Engine::SQLite) {
        set(DataSource, m_file->text().trimmed());
    } else {
        set(QStringLiteral("Host"), m_host->text().trimmed());
        set(QStringLiteral("Port"), QString::number(m_port->value()));
        set(QStringLiteral("Database"), m_database->text().trimmed());
        set(QStringLiteral("User ID"), m_user->text().trimmed());
        set(QStringLiteral("Password"), m_password->text());
        set(SslOptions::kModeKey, m_sslMode->currentData().toString());
        set(SslOptions::kRootCertKey, m_sslRootCert->text().trimmed());
    }
    return cs.toString();
}

void ConnectionEditorDialog::chooseFile()
{
    // The dialog opens at the field's current text; an empty answer, a cancel, leaves the field as
    // it was.
    const QString path = FileDialogs::instance().openFileName(this, QStringLiteral("Choose a Velmora database"),
                                                              m_file->text(), FileFilter);
    if (!path.isEmpty())
        m_file->setText(path);
}

void ConnectionEditorDialog::addSslFields(QWidget *page, QFormLayout *form)
{
    const bool server = m_original.engine() == Engine::PostgreSQL;
    m_sslMode = new QComboBox(page);
    m_sslMode->setObjectName(QStringLiteral("cmbSslMode"));
    // The default item comes first, at index 0, so a string without an SSL mode shows it.
    m_sslMode->addItem(QStringLiteral("default (prefer)"), QString());
    for (const auto &m : SslModes)
        m_sslMode->addItem(QStringLiteral("%1: %2").arg(QLatin1String(m.mode), QLatin1String(m.does)), QLatin1String(m.mode));
    if (server && m_original.contains(SslOptions::kModeKey)) {
        const QString mode = m_original.value(SslOptions::kModeKey).trimmed();
        // The lookup is case-blind: "Verify-Full" selects the verify-full item, and the string
        // then comes back with "verify-full".
        int index = m_sslMode->findData(mode.toLower());
        // A mode the connection will refuse is kept as written, so the string survives.
        if (index < 0) {
            // The unknown mode becomes its own item, with the text as written for both label and
            // data.
            m_sslMode->addItem(mode, mode);
            index = m_sslMode->count() - 1;
        }
        m_sslMode->setCurrentIndex(index);
    }

    m_sslRootCert = lineEdit(page, "edSslRootCert", server ? m_original.value(SslOptions::kRootCertKey) : QString());
    m_sslRootCert->setPlaceholderText(QStringLiteral("empty: ~/.postgresql/root.crt"));
    QPushButton *browse = button(page, "btnBrowseRootCert", QStringLiteral("Bro&wse..."));
    connect(browse, &QPushButton::clicked, this, &ConnectionEditorDialog::chooseRootCertificate);
    auto *rootCertRow = new QHBoxLayout;
    rootCertRow->addWidget(m_sslRootCert, 1);
    rootCertRow->addWidget(browse);

    form->addRow(QStringLiteral("&SSL mode:"), m_sslMode);
    form->addRow(QStringLiteral("&Root certificate:"), rootCertRow);
    qobject_cast<QLabel *>(form->labelForField(rootCertRow))->setBuddy(m_sslRootCert);
}

void ConnectionEditorDialog::chooseRootCertificate()
{
    const QString path = FileDialogs::instance().openFileName(
        this, QStringLiteral("Choose the server's root certificate"), m_sslRootCert->text(), CertificateFilter);
    if (!path.isEmpty())
        m_sslRootCert->setText(path);
}

void ConnectionEditorDialog::showResult(const QString &text, bool good)
{
    // Green marks success and red a failure; the colour is set on each call, so a later result
    // never keeps an earlier one's colour.
    m_result->setStyleSheet(good ? QStringLiteral("color: darkgreen") : QStringLiteral("color: darkred"));
    m_result->setText(text);
}

void ConnectionEditorDialog::clearResult()
{
    m_result->clear();
}

QString ConnectionEditorDialog::testConnection()
{
    const WaitCursor busy;
    Connection connection;
    // The test uses the fields as they stand now, not the string the dialog was opened with.
    connection.setConnectionString(ConnectionSecrets::forOpening(connectionString()));
    QString text;
    bool good = false;
    try {
        connection.open(m_user->text().trimmed(), m_password->text());
        QVariant marker;
        // A failing query is not a failure to open: the marker stays null and the database counts
        // as not a Velmora one.
        try {
            marker = Command(connection).selectValue(QStringLiteral("select VERSION from VERSION"));
        } catch (const DbError &) {
        }
        good = marker.toString() == QLatin1String(Schema::kVersionMarker);
        text = good ? QStringLiteral("The database opens and is a Velmora database.")
                    : QStringLiteral("The database opens, but it is not a Velmora database.");
    } catch (const DbError &e) {
        text = QStringLiteral("The database does not open: ") + e.text();
    }
    // Reached after success and after any caught DbError, so the connection is closed either way.
    connection.close();
    showResult(text, good);
    return text;
}

QString ConnectionEditorDialog::createDatabase()
{
    // With no path in the field the user is asked for one, and the chosen path is put into the
    // field before anything is created.
    QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        path = FileDialogs::instance().saveFileName(this, QStringLiteral("New Velmora database"), QString(), FileFilter);
        if (path.isEmpty())
            return {};
        m_file->setText(path);
    }
    // Only a non-empty existing file is refused; an existing zero-byte file, such as one a save
    // dialog may leave, is taken over.
    if (QFileInfo(path).exists() && QFileInfo(path).size() > 0) {
        const QString text = QStringLiteral("A file of that name exists already; choose another name for a new database.");
        showResult(text, false);
        return text;
    }
    QString text;
    bool good = false;
    try {
        Connection::createSQLiteFile(path);
        Connection connection;
        // The new file is opened through a string holding only the provider and the path, whatever
        // other keys the original had.
        ConnectionString cs;
        cs.setValue(QStringLiteral("Provider"), ConnectionString::providerName(Engine::SQLite));
        cs.setValue(DataSource, path);
        connection.setConnectionString(cs.toString());
        connection.open();
        Schema::create(connection);
        connection.close();
        good = true;
        text = QStringLiteral("A new, empty Velmora database was created.");
    } catch (const DbError &e) {
        text = QStringLiteral("The database could not be created: ") + e.text();
    }
    showResult(text, good);
    return text;
}

QString QtConnectionEditor::edit(QWidget *owner, const QString &connectionString)
{
    ConnectionEditorDialog dialog(connectionString, owner);
    // Running the dialog through Dialogs lets a script answer it; any answer other than Accepted
    // returns the given string unchanged.
    if (Dialogs::instance().exec(dialog) != QDialog::Accepted)
        return connectionString;
    return dialog.connectionString();
}
