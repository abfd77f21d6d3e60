/*
 * Builds a login window from the stored connection entries. On Connect, it asks the data module to
 * connect, remembers the chosen connection, and reports the user, their role and two figures for
 * the day in the status label. Each entry is split at its first '=': the part before it is the
 * text shown in the combo box, and the part after it is kept as item data and passed to Connect.
 */
#include "ui/main/StartWindow.h"

#include "data/MainDM.h"
#include "db/DbError.h"
#include "settings/RegisterUnt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StartWindow::StartWindow(TdmMain *dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Velmora - Management Console 1.0"));
    m_connections = new QComboBox(this);
    QStringList entries;
    ReadConnections(&entries);
    for (const QString &entry : std::as_const(entries)) {
        // An entry without '=' gives eq = -1, so left(-1) yields the whole entry as the shown name
        // and mid(0) yields the whole entry as the data.
        const int eq = entry.indexOf(QLatin1Char('='));
        m_connections->addItem(entry.left(eq), entry.mid(eq + 1));
    }
    // Sorted after all entries are added, so findText below searches the alphabetical list.
    m_connections->model()->sort(0);
    // MatchFixedString matches regardless of case. When there is no match, whichever item is
    // already current stays selected.
    const int latest = m_connections->findText(ReadLatestConnection(), Qt::MatchFixedString);
    if (latest >= 0)
        m_connections->setCurrentIndex(latest);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(30);
    // textEdited fires only for user input, so this setText does not fire it again; every typed
    // name becomes upper case.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { m_name->setText(t.toUpper()); });
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    auto *button = new QPushButton(QStringLiteral("Connect"), this);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &StartWindow::connectToDatabase);
    m_status = new QLabel(QStringLiteral("Not connected."), this);
    m_status->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Connection:"), m_connections);
    form->addRow(QStringLiteral("User &Name:"), m_name);
    form->addRow(QStringLiteral("&Password:"), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(button, 0, Qt::AlignRight);
    layout->addWidget(m_status);
    resize(420, 200);
}

void StartWindow::connectToDatabase()
{
    // Nothing is tried without an entry or a user name; an empty password is passed on.
    if (m_connections->currentIndex() < 0 || m_name->text().isEmpty()) {
        m_status->setText(QStringLiteral("Choose a connection and type your user name."));
        return;
    }
    if (!m_dm->Connect(m_connections->currentData().toString(), m_name->text(), m_password->text())) {
        m_status->setText(QStringLiteral("Not connected."));
        return;
    }
    // Written only after a successful connect, so a failed attempt keeps the previously remembered
    // connection.
    WriteLatestConnection(m_connections->currentText());
    QString figures;
    try {
        figures = QStringLiteral("Total hours today: %1, opened tasks: %2")
                      .arg(m_dm->HoursToday(), 0, 'f', 1)
                      .arg(m_dm->OpenTaskCount());
    } catch (const DbError &e) {
        figures = e.text();
    }
    m_status->setText(QStringLiteral("Connected to %1 as %2 (%3).\n%4")
                          .arg(m_connections->currentText(), m_dm->User(),
                               m_dm->IsManager() ? QStringLiteral("manager") : QStringLiteral("member"), figures));
}
