/*
 * Tests the login dialog TfrmLogin on its own, on top of the UiTest fixture. Each test first
 * stores connections and a latest-used name through fixture helpers, then builds a fresh dialog,
 * so the constructor reads that state. The tests type into the fields with QTest, read the widgets
 * back through the dialog's public members and never execute the dialog. Together they cover the
 * sorted combo, the name and password rules, when OK is enabled, and the tab order.
 */
#include "UiFixture.h"

#include "ui/main/LoginForm.h"

namespace {

class LoginFormTest : public UiTest
{
protected:
    // Returns the combo's texts in display order, so a whole sorted list can be compared in one
    // expectation.
    QStringList items(const TfrmLogin &login) const
    {
        QStringList out;
        for (int i = 0; i < login.cmbConnects->count(); ++i)
            out << login.cmbConnects->itemText(i);
        return out;
    }
};

TEST_F(LoginFormTest, ListsTheStoredConnectionsSortedWithTheLatestSelected)
{
    // "team" is lower-case and stored first. The expected order Archive, team, Zeta shows that the
    // combo sorts without regard to case and does not keep the stored order.
    storeConnections({"team=Provider=SQLite;Data Source=/t.db", "Archive=Provider=SQLite;Data Source=/a.db",
                      "Zeta=Provider=SQLite;Data Source=/z.db"});
    WriteLatestConnection("team");
    TfrmLogin login;
    EXPECT_EQ(login.objectName(), "frmLogin");
    EXPECT_EQ(login.windowTitle(), "Velmora login");
    EXPECT_EQ(items(login), QStringList({"Archive", "team", "Zeta"}));
    EXPECT_EQ(login.cmbConnects->currentText(), "team");
    EXPECT_FALSE(login.cmbConnects->isEditable());
    // Lookup by name ignores case ("TEAM" finds "team") and returns the text after the first '=',
    // which keeps the later '=' signs. An unknown name gives an empty string rather than an error.
    EXPECT_EQ(login.connectionString("TEAM"), "Provider=SQLite;Data Source=/t.db");
    EXPECT_EQ(login.connectionString("Nowhere"), "");
}

TEST_F(LoginFormTest, ALatestConnectionThatIsGoneSelectsNothing)
{
    storeConnections({"Team=Provider=SQLite;Data Source=/t.db"});
    // "Old" names no stored connection, so the combo stays at index -1 instead of falling back to
    // its first entry.
    WriteLatestConnection("Old");
    TfrmLogin login;
    EXPECT_EQ(login.cmbConnects->currentIndex(), -1);
}

TEST_F(LoginFormTest, NamesAreCapitalsOfAtMostThirtyAndThePasswordIsMasked)
{
    TfrmLogin login;
    // The 40 typed characters are cut to 30 and upper-cased as they arrive. "anna-maria o'neill
    // von brantle" is exactly the first 30 characters, and hyphen, apostrophe and spaces pass
    // unchanged.
    QTest::keyClicks(login.edName, "anna-maria o'neill von brantle-harrogate");
    EXPECT_EQ(login.edName->text(), "ANNA-MARIA O'NEILL VON BRANTLE");
    EXPECT_EQ(login.edName->text().size(), 30);
    EXPECT_EQ(login.edPassword->echoMode(), QLineEdit::Password);
    login.edName->clear();
    // This checks that upper-casing is not limited to A–Z: accented and other non-ASCII letters
    // change as well.
    login.edName->insert(QString::fromUtf8("émile øystein")); // typed or pasted
    EXPECT_EQ(login.edName->text(), QString::fromUtf8("ÉMILE ØYSTEIN")) << "every letter, as the member rules store it";
    QTest::keyClicks(login.edPassword, "Secret");
    EXPECT_EQ(login.edPassword->text(), "Secret") << "passwords keep their case";
}

TEST_F(LoginFormTest, OkNeedsANameAndAConnectionAndIsJudgedOnlyWhenTheNameChanges)
{
    // Both blocks share this single stored connection; only the latest-used name differs between
    // them.
    storeConnections({"Team=Provider=SQLite;Data Source=/t.db"});
    {
        WriteLatestConnection("Team");
        TfrmLogin login;
        // Selecting the latest connection alone never enables OK; a name must be typed as well.
        EXPECT_FALSE(login.btnOk->isEnabled()) << "the latest is chosen, but no name yet";
        QTest::keyClicks(login.edName, "a");
        EXPECT_TRUE(login.btnOk->isEnabled());
        login.edName->clear();
        EXPECT_FALSE(login.btnOk->isEnabled());
        // Three spaces still leave OK disabled, so blanks are trimmed before the name is judged
        // empty.
        QTest::keyClicks(login.edName, "   ");
        EXPECT_FALSE(login.btnOk->isEnabled()) << "blanks are no name";
    }
    {
        // An empty latest name selects no connection, so typing "anna" is not enough to enable OK.
        WriteLatestConnection("");
        TfrmLogin login;
        QTest::keyClicks(login.edName, "anna");
        EXPECT_FALSE(login.btnOk->isEnabled()) << "no connection chosen";
        login.cmbConnects->setCurrentIndex(0);
        // Enabling is recomputed only on name edits. Choosing index 0 leaves OK off until the next
        // keystroke in edName, here "x".
        EXPECT_FALSE(login.btnOk->isEnabled()) << "choosing a connection does not judge again";
        QTest::keyClicks(login.edName, "x");
        EXPECT_TRUE(login.btnOk->isEnabled());
    }
}

TEST_F(LoginFormTest, TabOrderRunsThroughTheFieldsThenCancelAndOk)
{
    TfrmLogin login;
    // The fixture's nextTab gives the widget that focus moves to. The chain runs combo, name,
    // password, Cancel, OK.
    EXPECT_EQ(nextTab(login.cmbConnects), login.edName);
    EXPECT_EQ(nextTab(login.edName), login.edPassword);
    EXPECT_EQ(nextTab(login.edPassword), login.btnCancel);
    EXPECT_EQ(nextTab(login.btnCancel), login.btnOk);
}

} // namespace
