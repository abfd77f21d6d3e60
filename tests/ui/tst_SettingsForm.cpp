/*
 * Drives the settings dialog through its widgets, using a connection store, a scripted connection
 * editor, message capture and a keyring double, and checks that changes reach the store only when
 * OK is pressed. The fixture stores two connections before each test. Two helpers read back the
 * stored list and the drop-down items. The cases cover the colour check box, configuring through
 * the editor, refusing bad names, deleting, a settings file that cannot be written, and moving
 * passwords out of the stored strings.
 */
#include "UiFixture.h"

#include "ScriptedKeyring.h"

#include "ui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QToolButton>

namespace {

// Connection strings used as stored values; every expectation compares against "Name=" followed by
// one of these.
const QString A = "Provider=SQLite;Data Source=/a.db";
const QString B = "Provider=SQLite;Data Source=/b.db";
const QString C = "Provider=SQLite;Data Source=/c.db";
const QString Server = "Provider=PostgreSQL;Host=db;Port=5432;Database=team;User ID=velmora";
// The keyring key expected for the Server connection; the keyring tests look the password up under
// exactly this key.
const QString ServerKey = "postgresql://velmora@db:5432/team";

// Returns the raw bytes of the settings file, or an empty array when it cannot be opened. The
// password test uses it to prove that no plain password text lands on disk.
QByteArray settingsText()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsFormTest : public UiTest
{
protected:
    // Every test starts with exactly two stored connections, so a fresh dialog lists two items.
    SettingsFormTest() { storeConnections({"Alpha=" + A, "Beta=" + B}); }

    // A case-insensitive sort makes comparisons independent of the order in which the store
    // returns its entries.
    static QStringList stored()
    {
        QStringList list;
        ReadConnections(&list);
        list.sort(Qt::CaseInsensitive);
        return list;
    }
    // Items are read in combo order, so the cases can also check that a new name is appended at
    // the end.
    static QStringList items(const TfrmSettings &s)
    {
        QStringList out;
        for (int i = 0; i < s.cmbConnects->count(); ++i)
            out << s.cmbConnects->itemText(i);
        return out;
    }
};

TEST_F(SettingsFormTest, OpensUnchangedWithOkDisabledAndTheStoredChoices)
{
    WriteColorTasks(true);
    TfrmSettings s;
    EXPECT_EQ(s.objectName(), "frmSettings");
    EXPECT_EQ(s.windowTitle(), "Settings");
    EXPECT_EQ(s.chkColoring->text(), "&Color tasks on project tree");
    EXPECT_EQ(s.chkColoring->toolTip(), "Slows down operation by performing extra queries");
    EXPECT_TRUE(s.chkColoring->isChecked());
    EXPECT_FALSE(s.btnOk->isEnabled()) << "reading the stored choice is no change";
    EXPECT_TRUE(s.btnCancel->isEnabled());
    EXPECT_FALSE(s.btnAdd->isEnabled());
    EXPECT_FALSE(s.btnDel->isEnabled());
    EXPECT_EQ(s.cmbConnects->currentText(), "");
    EXPECT_TRUE(s.cmbConnects->isEditable());
    EXPECT_EQ(s.cmbConnects->toolTip(), "Type in a new name to add connection");
    EXPECT_EQ(s.btnAdd->toolTip(), "Configure the selected connection");
    EXPECT_EQ(s.btnDel->toolTip(), "Delete the selected connection");
    EXPECT_EQ(items(s).size(), 2);
}

// Two clicks bring the box back to where it started, yet OK is still expected to be enabled. Any
// click counts as a change, not only a difference from the stored value. Saving then records the
// unticked state.
TEST_F(SettingsFormTest, TickingAndUntickingEnablesOkAnyway)
{
    TfrmSettings s;
    s.chkColoring->click();
    s.chkColoring->click();
    EXPECT_TRUE(s.btnOk->isEnabled());
    s.btnOk->click();
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_FALSE(ReadColorTasks());
}

TEST_F(SettingsFormTest, ANameEnablesConfigureAndDelete)
{
    TfrmSettings s;
    // Any typed name enables both buttons. Emptying the text disables Configure again, and
    // choosing a stored entry re-enables it.
    s.cmbConnects->setEditText("New");
    EXPECT_TRUE(s.btnAdd->isEnabled());
    EXPECT_TRUE(s.btnDel->isEnabled());
    s.cmbConnects->setEditText("");
    EXPECT_FALSE(s.btnAdd->isEnabled());
    s.cmbConnects->setCurrentIndex(1);
    EXPECT_TRUE(s.btnAdd->isEnabled());
}

TEST_F(SettingsFormTest, ConfiguringFollowsWhatTheEditorAnswers)
{
    // The "other case" row expects "BETA" to match the stored Beta. The editor receives Beta's
    // string, and the name keeps its stored spelling. An empty answer behaves like cancelling. An
    // answer equal to the stored string leaves OK disabled.
    const struct
    {
        const char *situation;
        QString name;
        QString answer;     // the connection editor's answer; null: cancelled
        QString given;      // what the editor received
        bool okEnabled;
        QStringList items;  // the drop-down afterwards
        QStringList stored; // after OK, when enabled
    } cases[] = {
        {"new name, cancelled", "Gamma", QString(), "", false, {"Alpha", "Beta"}, {}},
        {"new name, empty answer", "Gamma", "", "", false, {"Alpha", "Beta"}, {}},
        {"new name configured", "Gamma", C, "", true, {"Alpha", "Beta", "Gamma"}, {"Alpha=" + A, "Beta=" + B, "Gamma=" + C}},
        {"existing name in other case", "BETA", C, B, true, {"Alpha", "Beta"}, {"Alpha=" + A, "Beta=" + C}},
        {"existing name unchanged", "Alpha", A, A, false, {"Alpha", "Beta"}, {}},
    };
    for (const auto &c : cases) {
        // Resetting before each case keeps one case's save from leaking into the next.
        clearSettings();
        storeConnections({"Alpha=" + A, "Beta=" + B});
        editor.given.clear();
        editor.answers.clear();
        // A null answer scripts nothing, so the editor has no answer to give.
        if (!c.answer.isNull())
            editor.answers << c.answer;
        TfrmSettings s;
        s.cmbConnects->setEditText(c.name);
        s.btnAdd->click();
        // The editor is opened exactly once in every case. It receives the stored string for a
        // known name and an empty string for a new one.
        EXPECT_EQ(editor.given, QStringList({c.given})) << c.situation;
        EXPECT_EQ(s.btnOk->isEnabled(), c.okEnabled) << c.situation;
        EXPECT_EQ(items(s), c.items) << c.situation;
        // OK is pressed only where it is enabled; the other cases check the dialog state alone.
        if (c.okEnabled) {
            s.btnOk->click();
            EXPECT_EQ(stored(), c.stored) << c.situation;
        }
    }
}

TEST_F(SettingsFormTest, ANameWithAnEqualsSignOrABlankNameIsRefused)
{
    const struct
    {
        QString name;
        const char *says;
    } cases[] = {{"Prod=2024", "\"=\""}, {"=", "\"=\""}, {"   ", "name"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        messages.clear();
        editor.given.clear();
        editor.answers = QStringList{C};
        TfrmSettings s;
        s.cmbConnects->setEditText(c.name);
        // A name made only of blanks already keeps Configure disabled before the click is forced.
        if (c.name.trimmed().isEmpty()) {
            EXPECT_FALSE(s.btnAdd->isEnabled()) << "blanks name nothing";
        }
        s.btnAdd->setEnabled(true); // the guard holds even so
        s.btnAdd->click();
        // A refused name must not open the editor, must leave the list as stored, and must leave
        // OK disabled.
        EXPECT_TRUE(editor.given.isEmpty()) << "the editor is not opened";
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, "warning");
        EXPECT_TRUE(messages.last().contains(c.says)) << messages.last().toStdString();
        EXPECT_EQ(items(s), QStringList({"Alpha", "Beta"}));
        EXPECT_FALSE(s.btnOk->isEnabled());
    }
    // After all the refused cases, the store still holds only the original two entries.
    EXPECT_EQ(stored(), QStringList({"Alpha=" + A, "Beta=" + B}));

    // Blanks around a good name are not part of it.
    editor.answers = QStringList{C};
    TfrmSettings s;
    s.cmbConnects->setEditText("  Gamma ");
    s.btnAdd->click();
    // Pressing OK right after configuring saves the new entry under the trimmed name.
    s.btnOk->click();
    EXPECT_EQ(stored(), QStringList({"Alpha=" + A, "Beta=" + B, "Gamma=" + C}));
}

TEST_F(SettingsFormTest, DeletingReachesTheStoreOnlyOnOk)
{
    {
        TfrmSettings s;
        // Lowercase "alpha" matches the stored "Alpha". Deleting removes the item, clears the edit
        // text and enables OK, but the store is untouched until OK is pressed.
        s.cmbConnects->setEditText("alpha");
        s.btnDel->click();
        EXPECT_EQ(items(s), QStringList({"Beta"}));
        EXPECT_EQ(s.cmbConnects->currentText(), "");
        EXPECT_TRUE(s.btnOk->isEnabled());
        // Cancel rejects the dialog, and the stored list keeps both entries.
        s.btnCancel->click();
        EXPECT_EQ(s.result(), QDialog::Rejected);
    }
    EXPECT_EQ(stored(), QStringList({"Alpha=" + A, "Beta=" + B})) << "cancelled";
    {
        TfrmSettings s;
        s.cmbConnects->setEditText("Alpha");
        s.btnDel->click();
        s.btnOk->click();
    }
    EXPECT_EQ(stored(), QStringList({"Beta=" + B}));
}

TEST_F(SettingsFormTest, OkSaysSoAndStaysOpenWhenTheConnectionsCannotBeWritten)
{
    TfrmSettings s;
    s.cmbConnects->setEditText("Alpha");
    s.btnDel->click();
    // A folder where the store's file goes: unwritable even for root.
    const QString path = SettingsFilePath();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    s.btnOk->click();
    // The result is captured, and the directory removed, before the first ASSERT. A fatal failure
    // that returns early would otherwise leave the directory behind for later tests.
    const bool accepted = s.result() == QDialog::Accepted;
    QDir(path).removeRecursively();
    EXPECT_FALSE(accepted) << "the changes would be lost unseen";
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_TRUE(messages.last().contains("could not be saved")) << messages.last().toStdString();
    // The error must name the file in native separators, so the user can find the path that
    // failed.
    EXPECT_TRUE(messages.last().contains(QDir::toNativeSeparators(path))) << messages.last().toStdString();

    // Writable again, OK stores the list and closes.
    s.btnOk->click();
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(stored(), QStringList({"Beta=" + B}));
}

TEST_F(SettingsFormTest, DeletingANameNotInTheListDoesNothing)
{
    TfrmSettings s;
    // A name that matches no stored entry changes nothing: OK stays disabled and the typed text
    // stays.
    s.cmbConnects->setEditText("Nobody");
    s.btnDel->click();
    EXPECT_FALSE(s.btnOk->isEnabled());
    EXPECT_EQ(items(s).size(), 2);
    EXPECT_EQ(s.cmbConnects->currentText(), "Nobody");
}

TEST_F(SettingsFormTest, APasswordGoesToTheKeyringOrIsNotStoredAndTheUserIsTold)
{
    // This runs once with a keyring that answers and once without one. In both runs OK accepts,
    // and the password never reaches the settings file. With a keyring, the stored string gains a
    // "Password Keyring" reference to ServerKey. Without one, the password is dropped and a
    // warning names the connection and the Password field.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "keyring answers" : "no keyring");
        ScriptedKeyring keyring;
        keyring.answers = answers;
        messages.clear();
        editor.answers = QStringList{Server + ";Password=s3cret"};
        TfrmSettings s;
        s.cmbConnects->setEditText("Server");
        s.btnAdd->click();
        s.btnOk->click();
        EXPECT_EQ(s.result(), QDialog::Accepted);
        EXPECT_FALSE(settingsText().contains("s3cret")) << settingsText().toStdString();
        EXPECT_EQ(stored(), QStringList({"Alpha=" + A, "Beta=" + B,
                                         "Server=" + Server + (answers ? ";Password Keyring=" + ServerKey : QString())}));
        EXPECT_EQ(keyring.secrets.value(ServerKey), answers ? "s3cret" : QString());
        if (answers) {
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
        } else {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, "warning");
            EXPECT_TRUE(messages.last().contains("\"Server\" is not stored")) << messages.last().toStdString();
            EXPECT_TRUE(messages.last().contains("Password field")) << messages.last().toStdString();
        }
        // The reset lets the second run start again with two connections and no Server entry.
        clearSettings();
        storeConnections({"Alpha=" + A, "Beta=" + B});
    }
}

TEST_F(SettingsFormTest, TheKeptPasswordGoesWithItsConnection)
{
    ScriptedKeyring keyring;
    // Storing a connection that carries a password already moves it into the keyring, as the next
    // assertion checks.
    storeConnections({"Alpha=" + A, "Server=" + Server + ";Password=s3cret"});
    ASSERT_EQ(keyring.secrets.keys(), QStringList({ServerKey}));

    // The editor never sees the password; a change elsewhere keeps it.
    editor.answers = QStringList{Server + ";Password Keyring=" + ServerKey + ";Command Timeout=60"};
    {
        TfrmSettings s;
        s.cmbConnects->setEditText("Server");
        s.btnAdd->click();
        s.btnOk->click();
    }
    // The editor receives the keyring reference instead of the password. Saving its answer with an
    // extra option keeps the same single secret.
    EXPECT_EQ(editor.given, QStringList({Server + ";Password Keyring=" + ServerKey}));
    EXPECT_EQ(keyring.secrets.keys(), QStringList({ServerKey}));

    {
        TfrmSettings s;
        // Deleting the connection, matched case-insensitively, must also remove its secret from
        // the keyring.
        s.cmbConnects->setEditText("server");
        s.btnDel->click();
        s.btnOk->click();
    }
    EXPECT_TRUE(keyring.secrets.isEmpty()) << "deleted with its connection";
    EXPECT_EQ(stored(), QStringList({"Alpha=" + A}));
}

TEST_F(SettingsFormTest, TabOrder)
{
    TfrmSettings s;
    // Tab must move from the check box through the drop-down and OK/Cancel, then on to Configure
    // and Delete.
    EXPECT_EQ(nextTab(s.chkColoring), s.cmbConnects);
    EXPECT_EQ(nextTab(s.cmbConnects), s.btnOk);
    EXPECT_EQ(nextTab(s.btnOk), s.btnCancel);
    EXPECT_EQ(nextTab(s.btnCancel), s.btnAdd);
    EXPECT_EQ(nextTab(s.btnAdd), s.btnDel);
}

} // namespace
