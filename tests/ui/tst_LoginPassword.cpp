#include "UiFixture.h"

#include "ScriptedKeyring.h"

#include "data/MainDM.h"
#include "ui/main/MainForm.h"

#include <QFile>

namespace {

// A connection string with a server account of its own ("User ID") on the test
// server, which asks for passwords. The login's name (ANNA) is no server login: a
// connection made at all went in as the string's account.
class LoginPasswordTest : public UiTest
{
protected:
    LoginPasswordTest() { form.setDataModule(&dm); }

    static QByteArray settingsText()
    {
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestDb pg{Engine::PostgreSQL};
    TdmMain dm;
    TfrmMain form;
};

TEST_F(LoginPasswordTest, TheAccountsPasswordComesFromTheKeyringElseFromTheLogin)
{
    VELMORA_REQUIRE_DB(pg);
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::parse(pg.connectionString(), &cs, nullptr));
    const QString password = cs.value("Password");
    if (password.isEmpty())
        GTEST_SKIP() << "the test server's account has no password";
    const QString kept = "kept in the keyring";
    const QString notKept = "for " + cs.value("User ID");

    const struct
    {
        const char *label;
        bool keptByKeyring;  // when the connection was stored
        bool keyringAtLogin; // when logging in
        QString typed;
        bool connected;
        QString hint;         // the password field's placeholder
        const char *says;     // part of a message shown; null: none
    } cases[] = {
        {"kept by the keyring", true, true, "", true, kept, nullptr},
        {"kept, the keyring gone at login, typed", true, false, password, true, kept, nullptr},
        {"kept, the keyring gone at login, nothing typed", true, false, "", false, kept,
         "could not be read from the keyring"},
        {"not kept, typed at login", false, false, password, true, notKept, nullptr},
        {"not kept, wrong password typed", false, false, "wrong", false, notKept,
         "did not accept the user name or password"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        clearSettings();
        messages.clear();
        ScriptedKeyring keyring;
        keyring.answers = c.keptByKeyring;
        storeConnections({"Team=" + pg.connectionString()});
        ASSERT_FALSE(settingsText().isEmpty());
        EXPECT_FALSE(settingsText().contains(password.toUtf8())) << settingsText().toStdString();

        keyring.answers = c.keyringAtLogin;
        QString hint;
        dialogs.steps << [&hint, typed = c.typed](QDialog &dialog) {
            auto *connects = dialog.findChild<QComboBox *>("cmbConnects");
            connects->setCurrentIndex(connects->findText("Team"));
            hint = dialog.findChild<QLineEdit *>("edPassword")->placeholderText();
            return login("ANNA", "Team", typed)(dialog);
        };
        // The same dialog comes back after a refusal; then the user gives up.
        dialogs.steps << cancel();
        form.cmdConnectExecute();
        dialogs.steps.clear();
        EXPECT_EQ(dm.IsConnected(), c.connected) << messages.texts().join("\n").toStdString();
        EXPECT_EQ(hint, c.hint);
        if (c.says) {
            ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join("\n").toStdString();
            EXPECT_TRUE(messages.last().contains(c.says)) << messages.last().toStdString();
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
        }
        dm.Disconnect();
    }
}

} // namespace
