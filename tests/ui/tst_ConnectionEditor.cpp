/*
 * Drives the connection-string editor in two ways: through QtConnectionEditor::edit, with the
 * fixture's queued dialog steps acting as the user, and by building ConnectionEditorDialog
 * directly and reading or setting its named children. Results are compared as text or through
 * ConnectionString::parse. This shows that keys the editor has no field for survive an edit, that
 * SSL choices are written only when set, and that creating and testing a database use the
 * fixture's db folder. Queued steps and file-chooser answers must be in place before the call that
 * consumes them.
 */
#include "UiFixture.h"

#include "db/ConnectionString.h"
#include "platform/QtConnectionEditor.h"


#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QSpinBox>
#include <functional>

namespace {

class ConnectionEditorTest : public UiTest
{
protected:
    // Builds a file-engine string in the same form the dialog writes, so results can be compared
    // as plain text.
    static QString sqlite(const QString &path) { return "Provider=SQLite;Data Source=" + path; }
};

TEST_F(ConnectionEditorTest, CancelAnswersTheGivenStringAndOkTheEditedOne)
{
    QtConnectionEditor qtEditor;
    const QString given = sqlite("/data/team.db");
    // A queued step runs when the next dialog opens. Whatever it returns becomes that dialog's
    // result; here it edits the file and then cancels.
    dialogs.steps << [](QDialog &d) {
        d.findChild<QLineEdit *>("edFile")->setText("/data/other.db");
        d.findChild<QPushButton *>("btnCancel")->click();
        return d.result();
    };
    // Cancel answers the untouched given string, even though the field was changed.
    EXPECT_EQ(qtEditor.edit(nullptr, given), given);
    dialogs.steps << [](QDialog &d) {
        d.findChild<QLineEdit *>("edFile")->setText("/data/other.db");
        d.findChild<QPushButton *>("btnOk")->click();
        return d.result();
    };
    EXPECT_EQ(qtEditor.edit(nullptr, given), sqlite("/data/other.db"));
    // Each edit call showed the dialog once, recorded by its object name.
    EXPECT_EQ(dialogs.shown, QStringList({"dlgConnectionEditor", "dlgConnectionEditor"}));
}

TEST_F(ConnectionEditorTest, AServerStringKeepsItsFieldsAndKeysTheEditorDoesNotShow)
{
    // The password is quoted because it holds a semicolon, the key separator, and the field shows
    // it unquoted. Connect Timeout has no field but must still come back.
    ConnectionEditorDialog d("Provider=PostgreSQL;Host=db.team;Port=5433;Database=velmora;User ID=team;Password=\"a;b\";Connect Timeout=5");
    EXPECT_EQ(d.findChild<QLineEdit *>("edHost")->text(), "db.team");
    EXPECT_EQ(d.findChild<QSpinBox *>("edPort")->value(), 5433);
    EXPECT_EQ(d.findChild<QLineEdit *>("edPassword")->text(), "a;b");
    d.findChild<QLineEdit *>("edDatabase")->setText("velmora2");
    ConnectionString out;
    // Parsing the output, rather than comparing text, lets key order and quoting differ.
    ASSERT_TRUE(ConnectionString::parse(d.connectionString(), &out, nullptr));
    EXPECT_EQ(out.engine(), Engine::PostgreSQL);
    EXPECT_EQ(out.value("Database"), "velmora2");
    EXPECT_EQ(out.value("User ID"), "team");
    EXPECT_EQ(out.value("Password"), "a;b");
    EXPECT_EQ(out.value("Connect Timeout"), "5");

    // Switching to a file starts a fresh string.
    d.findChild<QComboBox *>("cmbProvider")->setCurrentIndex(0);
    // With the provider at index 0, the string holds only the file and drops every server key.
    d.findChild<QLineEdit *>("edFile")->setText("/x.db");
    EXPECT_EQ(d.connectionString(), sqlite("/x.db"));
}

TEST_F(ConnectionEditorTest, OffersTheSslModeAndTheRootCertificateAndWritesThem)
{
    ConnectionEditorDialog d("Provider=PostgreSQL;Host=db.team;Database=velmora;SSL Mode=Verify-Full;SSL Root Cert=/etc/team/root.crt");
    auto *mode = d.findChild<QComboBox *>("cmbSslMode");
    auto *rootCert = d.findChild<QLineEdit *>("edSslRootCert");
    ASSERT_TRUE(mode && rootCert);
    // The input says Verify-Full, while the item's data is lower case, so the match must ignore
    // case.
    EXPECT_EQ(mode->currentData().toString(), "verify-full") << "a mode is read without regard to case";
    EXPECT_EQ(rootCert->text(), "/etc/team/root.crt");

    // Parses the dialog's current string, and fails the case if it does not parse.
    const auto written = [&d] {
        ConnectionString out;
        EXPECT_TRUE(ConnectionString::parse(d.connectionString(), &out, nullptr));
        return out;
    };
    const struct
    {
        const char *mode; // "": the editor's default, no key written
        const char *chosenFile;
        // Whether both SSL keys are expected in the output.
        bool keysWritten;
    } cases[] = {
        {"require", "/home/anna/team root.crt", true},
        {"verify-ca", "", true}, // a cancelled chooser keeps the file
        {"", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // Modes are looked up by item data, so the empty default is found like any other mode.
        const int index = mode->findData(QString::fromLatin1(c.mode));
        ASSERT_GE(index, 0);
        mode->setCurrentIndex(index);
        // Queues the chooser's answer. An empty answer acts as a cancelled chooser, which leaves
        // the certificate field as it was.
        files.answers << QString::fromUtf8(c.chosenFile);
        d.findChild<QPushButton *>("btnBrowseRootCert")->click();
        // The cancelled chooser kept the earlier file, so for the default mode the field is
        // cleared by hand to expect no keys at all.
        if (!c.keysWritten)
            rootCert->clear();
        const ConnectionString out = written();
        EXPECT_EQ(out.contains("SSL Mode"), c.keysWritten);
        // For the default case the mode key is absent, and value then gives the empty string that
        // the empty mode expects.
        EXPECT_EQ(out.value("SSL Mode"), QString::fromLatin1(c.mode));
        EXPECT_EQ(out.value("SSL Root Cert"), c.keysWritten ? "/home/anna/team root.crt" : "");
    }
    // One chooser was opened per case, each recording its caption.
    EXPECT_EQ(files.captions.size(), 3);

    // Every mode of the connection string is offered, and the default first.
    QStringList offered;
    for (int i = 0; i < mode->count(); ++i)
        offered << mode->itemData(i).toString();
    // The first, empty item is the default, and choosing it writes no SSL key.
    EXPECT_EQ(offered, QStringList({"", "disable", "prefer", "require", "verify-ca", "verify-full"}));
    EXPECT_FALSE(ConnectionEditorDialog("Provider=PostgreSQL;Host=h;Database=d").connectionString().contains("SSL"))
        << "a string without SSL keys gets none";
}

TEST_F(ConnectionEditorTest, CreatesAnEmptyVelmoraDatabaseAndTestsWhatItOpens)
{
    const QString path = db.folder() + "/new team.db";
    ConnectionEditorDialog d(QString(), nullptr);
    d.findChild<QLineEdit *>("edFile")->setText(path);
    // Only the fixed opening of the message is compared: the first 26 characters, "The database
    // does not open". Whatever follows is not fixed by this test.
    EXPECT_EQ(d.testConnection().left(26), "The database does not open") << "no file yet";
    EXPECT_EQ(d.createDatabase(), "A new, empty Velmora database was created.");
    EXPECT_TRUE(QFile::exists(path));
    // testConnection both returns its message and puts it in the result label.
    EXPECT_EQ(d.testConnection(), "The database opens and is a Velmora database.");
    EXPECT_EQ(d.findChild<QLabel *>("laTestResult")->text(), "The database opens and is a Velmora database.");
    // A second create on the same path refuses rather than overwrite the file.
    EXPECT_EQ(d.createDatabase(), "A file of that name exists already; choose another name for a new database.");
}

TEST_F(ConnectionEditorTest, AnyChangeClearsTheLastTestResult)
{
    ConnectionEditorDialog d(db.connectionString());
    auto *result = d.findChild<QLabel *>("laTestResult");
    const std::function<void()> changes[] = {
        [&] { d.findChild<QLineEdit *>("edFile")->setText(db.folder() + "/other.db"); },
        [&] { d.findChild<QComboBox *>()->setCurrentIndex(1); },
        [&] { d.findChild<QLineEdit *>("edHost")->setText("db.example.com"); },
        [&] { d.findChild<QSpinBox *>("edPort")->setValue(5433); },
        [&] { d.findChild<QLineEdit *>("edDatabase")->setText("team"); },
        [&] { d.findChild<QLineEdit *>("edUser")->setText("anna"); },
        [&] { d.findChild<QLineEdit *>("edPassword")->setText("pw"); },
        [&] { d.findChild<QComboBox *>("cmbSslMode")->setCurrentIndex(5); },
        [&] { d.findChild<QLineEdit *>("edSslRootCert")->setText("/etc/team/root.crt"); },
    };
    // A test runs before each change, so the label is known to be filled when the change is
    // expected to empty it.
    for (const auto &change : changes) {
        d.testConnection();
        ASSERT_FALSE(result->text().isEmpty());
        change();
        EXPECT_TRUE(result->text().isEmpty());
    }
}

TEST_F(ConnectionEditorTest, SaysPlainlyWhenADatabaseIsNotAVelmoraOne)
{
    // Dropping the VERSION table is what makes an opening database stop counting as one of the
    // application's.
    db.exec("drop table VERSION");
    ConnectionEditorDialog d(db.connectionString());
    EXPECT_EQ(d.testConnection(), "The database opens, but it is not a Velmora database.");
}

TEST_F(ConnectionEditorTest, CreateWithoutAFileNameAsksForOne)
{
    // Braces keep this from being parsed as a function declaration, as d(QString()) would be.
    ConnectionEditorDialog d{QString()};
    // An empty chooser answer abandons the creation: nothing is created and the message is empty.
    files.answers << "";
    EXPECT_EQ(d.createDatabase(), "");
    EXPECT_EQ(files.captions.size(), 1);
    // The next create asks again, and the chosen name is also put into the file field.
    files.answers << db.folder() + "/asked.db";
    EXPECT_EQ(d.createDatabase(), "A new, empty Velmora database was created.");
    EXPECT_EQ(d.findChild<QLineEdit *>("edFile")->text(), db.folder() + "/asked.db");

    // Browse copies the chooser's answer into the file field, which alone makes up a file string.
    files.answers << "/chosen/by/browse.db";
    d.findChild<QPushButton *>("btnBrowse")->click();
    EXPECT_EQ(d.connectionString(), sqlite("/chosen/by/browse.db"));
}

} // namespace
