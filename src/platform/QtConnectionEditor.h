#pragma once

#include "platform/ConnectionEditor.h"

#include "db/ConnectionString.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Our own stand-in for a data-link dialog: an embedded SQLite file or a
// PostgreSQL server, with a test that tells whether a Velmora database answers.
class ConnectionEditorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectionEditorDialog(const QString &connectionString, QWidget *parent = nullptr);

    QString connectionString() const;

    // Each answers the text it also shows under the fields.
    QString testConnection();
    QString createDatabase();

private:
    void chooseFile();
    void chooseRootCertificate();
    // The SSL mode and the root certificate on the server's page.
    void addSslFields(QWidget *page, QFormLayout *form);
    void showResult(const QString &text, bool good);
    void clearResult();

    ConnectionString m_original;
    QComboBox *m_provider;
    QLineEdit *m_file;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_sslMode;
    QLineEdit *m_sslRootCert;
    QLabel *m_result;
};

class QtConnectionEditor : public ConnectionEditor
{
public:
    QString edit(QWidget *owner, const QString &connectionString) override;
};
