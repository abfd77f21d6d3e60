/*
 * Checks the member and type editors' rules as the People, Types and Managers datasets apply them
 * on post and remove, using the DataTest fixture's data module, which is logged in as ANNA, and
 * its helpers person, project, task, book, count, value and snapshot. addMember follows the
 * editor's append, set and post steps and turns an Abort into false. The cases cover normalising
 * and refusing names, case-insensitive duplicates checked against the database, older names that
 * differ only in case, row position and identity after saving, manager rows, and deletes that
 * unlink, refuse or roll back.
 */
#include "DataFixture.h"

namespace {

class MembersTest : public DataTest
{
protected:
    // Saves a new member as the editor does; false when refused.
    bool addMember(const QString &name)
    {
        dm.People->append();
        dm.People->fieldByName("PRN_NAME")->setValue(name);
        // Only Abort is a refusal; any other exception leaves the test. A refused row stays in
        // Insert state, and the callers cancel it.
        try {
            dm.People->post();
        } catch (const Abort &) {
            return false;
        }
        return true;
    }
};

TEST_P(MembersTest, NamesAreUpperCasedAndBlankOrReservedOnesRefused)
{
    const struct
    {
        QString typed;
        QString kept;
        bool saved;
    } cases[] = {
        {"bob", "BOB", true},
        {"émile o'neil", "ÉMILE O'NEIL", true}, // every letter, as the login dialog does
        {"  zoë  ", "ZOË", true},               // surrounding blanks would never match a login
        {"   ", "", false},
        {" \t\n", "", false},
        {"-unassigned-", "-UNASSIGNED-", false},
        {"-All-", "-ALL-", false},
        {"-all- team", "-ALL- TEAM", true},
        // Nothing to see: control and format characters only.
        {QString::fromUtf8("\x01\x02"), "", false},
        {QString::fromUtf8(" \x7f\t\u200b\u202e "), "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(addMember(c.typed), c.saved);
        // The row is looked up by the normalised name, so a saved case proves the stored form.
        EXPECT_EQ(count("select count(*) from PERSONS where PRN_NAME = :N", {c.kept}), c.saved ? 1 : 0);
        if (!c.saved) {
            // A refused row keeps its normalised value in the field; blank input becomes "".
            EXPECT_EQ(dm.People->fieldByName("PRN_NAME")->asString(), c.kept);
            EXPECT_EQ(dm.People->state(), Dataset::State::Insert) << "left in editing";
            dm.People->cancel();
        }
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << "refused without a message";
    // Five rows: ANNA plus BOB, ÉMILE O'NEIL, ZOË and -ALL- TEAM.
    EXPECT_EQ(count("select count(*) from PERSONS"), 5);
}

TEST_P(MembersTest, ANameAnotherMemberHasInAnyCaseIsRefusedWithAMessage)
{
    person("BOB");
    person("Zoë"); // stored by another tool as typed
    // Since the list was read, another console added her.
    const int dora = person("DORA");
    Q_UNUSED(dora);
    const struct
    {
        const char *typed;
        const char *taken; // as the other member's name is stored
    } cases[] = {{"bob", "BOB"}, {" Bob ", "BOB"}, {"ZOË", "Zoë"}, {"dora", "DORA"}, {"anna", "ANNA"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        EXPECT_FALSE(addMember(QString::fromUtf8(c.typed)));
        // The message quotes the name as the other member stores it: typing "ZOË" reports "Zoë".
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8("\"%1\" is already a member. Please choose another name.").arg(QString::fromUtf8(c.taken))});
        EXPECT_EQ(dm.People->state(), Dataset::State::Insert) << "kept for correction";
        dm.People->cancel();
    }
    // Four rows: ANNA, BOB, Zoë and DORA; none of the typed names was added.
    EXPECT_EQ(count("select count(*) from PERSONS"), 4);

    // Renamed into another's name: refused the same way.
    dm.People->requery();
    ASSERT_TRUE(dm.People->locate("PRN_NAME", "DORA"));
    dm.People->edit();
    dm.People->fieldByName("PRN_NAME")->setValue("Bob");
    messages.clear();
    // A rename refused on post throws Abort, which addMember would catch, and shows the same
    // message.
    EXPECT_THROW(dm.People->post(), Abort);
    EXPECT_EQ(messages.texts(), QStringList{"\"BOB\" is already a member. Please choose another name."});
    dm.People->cancel();
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_NAME = 'DORA'"), 1);
}

TEST_P(MembersTest, NamesThatDifferInCaseOnlyFromBeforeStayAsTheyAre)
{
    // Another tool stored both; each logs in under the name as stored.
    const int lower = person("bob", "old@example.org"), upper = person("BOB");
    dm.People->requery();
    ASSERT_TRUE(dm.People->locate("PRN_ID", lower));
    dm.People->edit();
    // Changing only the mail neither upper-cases "bob" nor clashes with "BOB", so an unchanged
    // name is not normalised or checked again.
    dm.People->fieldByName("PRN_MAIL")->setValue("bob@example.org");
    EXPECT_NO_THROW(dm.People->post());
    EXPECT_EQ(value("select PRN_NAME from PERSONS where PRN_ID = :ID", {lower}).toString(), "bob")
        << "not turned into the other's name";
    EXPECT_EQ(value("select PRN_MAIL from PERSONS where PRN_ID = :ID", {lower}).toString(), "bob@example.org");

    // Its own name in other capitals is no rename either; the other keeps his.
    ASSERT_TRUE(dm.People->locate("PRN_ID", upper));
    dm.People->edit();
    // "Bob" normalises to BOB's own name, which is not a clash with itself.
    dm.People->fieldByName("PRN_NAME")->setValue("Bob");
    EXPECT_NO_THROW(dm.People->post());
    EXPECT_EQ(value("select PRN_NAME from PERSONS where PRN_ID = :ID", {upper}).toString(), "BOB");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('\n').toStdString();

    dm.Disconnect();
    // With both spellings present, each login finds the row whose name matches exactly.
    for (const auto &[login, id] : {std::pair{"bob", lower}, std::pair{"BOB", upper}}) {
        ASSERT_TRUE(dm.Connect(cs(), login, ""));
        EXPECT_EQ(dm.UserID(), id) << login;
    }
}

TEST_P(MembersTest, ANewRowIsShownWithItsIdentityInItsPlaceAfterSaving)
{
    const struct
    {
        Dataset *dataset;
        const char *table;
        const char *nameField;
        const char *idField;
        QStringList names; // saved in this order
    } cases[] = {
        {dm.People, "PERSONS", "PRN_NAME", "PRN_ID", {"ZOE", "BEA"}},
        {dm.Types, "Types", "TYP_NAME", "TYP_ID", {"testing", "analysis"}},
    };
    for (const auto &c : cases) {
        Dataset *ds = c.dataset;
        SCOPED_TRACE(ds->name().toStdString());
        for (const QString &name : c.names) {
            ds->append();
            // tag is 1 while an appended row is unsaved and returns to 0 after post.
            EXPECT_EQ(ds->tag, 1) << "marked while new";
            ds->fieldByName(c.nameField)->setValue(name);
            ds->post();
            EXPECT_EQ(ds->tag, 0);
            // Posting a new row reopens the dataset on its first row.
            EXPECT_EQ(ds->recNo(), 0) << "reopened: the first row is current";
        }
        QStringList order;
        for (ds->first(); !ds->eof(); ds->next())
            order << ds->fieldByName(c.nameField)->asString();
        QStringList sorted = order;
        sorted.sort();
        EXPECT_EQ(order, sorted) << "the new rows stand in name order";
        ASSERT_TRUE(ds->locate(c.nameField, c.names.back()));
        // The id field holds the key the database generated for that row.
        EXPECT_EQ(ds->fieldByName(c.idField)->asInteger(),
                  value(QString("select %1 from %2 where %3 = :N").arg(c.idField, c.table, c.nameField),
                        {c.names.back()})
                      .toInt());

        // A cancelled new row clears the mark; a changed old row reopens nothing.
        ds->append();
        ds->cancel();
        EXPECT_EQ(ds->tag, 0);
        ASSERT_TRUE(ds->locate(c.nameField, c.names.back()));
        const int at = ds->recNo();
        ds->edit();
        ds->fieldByName(c.nameField)->setValue(c.names.back() + "X");
        // Saving an edited existing row reopens nothing, so the cursor stays on it.
        ds->post();
        EXPECT_EQ(ds->recNo(), at) << "stays on the changed row";
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(MembersTest, AddingAManagerToTheSelectedProject)
{
    const int bob = person("BOB");
    const int p = project();
    dm.People->requery();
    ASSERT_TRUE(dm.OpenGroups(p));
    dm.Managers->append();
    EXPECT_EQ(dm.Managers->tag, 1);
    // ProjectID is the project opened by OpenGroups.
    dm.Managers->fieldByName("PM_PROJECTID")->setValue(dm.ProjectID());
    dm.Managers->fieldByName("PM_PERSONID")->setValue(bob);
    dm.Managers->post();
    EXPECT_EQ(dm.Managers->tag, 0);
    // After the post reopens the dataset it still shows only the selected project's managers, one
    // row.
    EXPECT_EQ(dm.Managers->recordCount(), 1) << "reopened and still narrowed to the project";
    // The Member field shows the manager's name for PM_PERSONID.
    EXPECT_EQ(dm.Managers->fieldByName("Member")->asString(), "BOB");
    EXPECT_EQ(count("select count(*) from MANAGERS where PM_PROJECTID = :P and PM_PERSONID = :M", {p, bob}), 1);
}

TEST_P(MembersTest, DeletingAMemberUnlinksTheirTasksAndManagementInOneStep)
{
    const int bob = person("BOB"), clara = person("CLARA");
    const int prj = project(), pt = part(group(prj));
    const int assigned = task(pt, {{}, bob}), other = task(pt, {{}, clara});
    // BOB issues CLARA's task, so deleting him has to clear a second task column as well.
    sql().execute("update TASKS set TSK_ISSUEDPERSONID = :B where TSK_ID = :T", {bob, other});
    for (int m : {bob, clara})
        sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {prj, m});
    dm.People->requery();

    ASSERT_TRUE(dm.People->locate("PRN_ID", bob));
    dm.People->remove();
    EXPECT_FALSE(dm.People->locate("PRN_ID", bob));
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :ID", {bob}), 0);
    // BOB's management rows go and CLARA's stay. His assignment and issuer references become NULL,
    // and both tasks remain.
    EXPECT_EQ(count("select count(*) from MANAGERS where PM_PERSONID = :ID", {bob}), 0);
    EXPECT_EQ(count("select count(*) from MANAGERS where PM_PERSONID = :ID", {clara}), 1);
    EXPECT_TRUE(value("select TSK_CURASSIGNID from TASKS where TSK_ID = :ID", {assigned}).isNull());
    EXPECT_TRUE(value("select TSK_ISSUEDPERSONID from TASKS where TSK_ID = :ID", {other}).isNull());
    EXPECT_EQ(value("select TSK_CURASSIGNID from TASKS where TSK_ID = :ID", {other}).toInt(), clara);
    EXPECT_EQ(count("select count(*) from TASKS"), 2) << "the tasks themselves stay";
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(MembersTest, AMemberWithBookingsOrStillReferredToStays)
{
    const int bob = person("BOB"), clara = person("CLARA");
    const int prj = project(), t = task(part(group(prj)), {{}, clara});
    // One booking is enough to make BOB undeletable.
    book(t, bob, QDate(2026, 5, 3), 1);
    sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {prj, clara});
    dm.People->requery();

    const QString before = snapshot();
    ASSERT_TRUE(dm.People->locate("PRN_ID", bob));
    // The refusal is an Abort with one warning, and the snapshot shows nothing was changed.
    EXPECT_THROW(dm.People->remove(), Abort);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_EQ(messages.shown[0].title, "Velmora");
    EXPECT_EQ(messages.shown[0].text, "User \"BOB\" has timesheet information and cannot be deleted!");
    EXPECT_TRUE(dm.People->locate("PRN_ID", bob)) << "the row stays";
    EXPECT_EQ(snapshot(), before);

    // A row the program does not know of refers to CLARA: her delete fails at
    // the end, and what ran before it is undone.
    sql().execute("create table BADGES (BDG_PERSONID integer references PERSONS(PRN_ID))");
    sql().execute("insert into BADGES (BDG_PERSONID) values (:P)", {clara});
    const QString referred = snapshot();
    ASSERT_TRUE(dm.People->locate("PRN_ID", clara));
    EXPECT_THROW(dm.People->remove(), DbError);
    EXPECT_TRUE(dm.People->locate("PRN_ID", clara));
    EXPECT_EQ(snapshot(), referred);

    // When the bookings cannot be counted, the member stays too.
    messages.clear();
    sql().execute("delete from BADGES");
    // With HOURS gone the bookings cannot be counted, which is shown as an error, and the member
    // is kept.
    sql().execute("drop table HOURS");
    ASSERT_TRUE(dm.People->locate("PRN_ID", clara));
    EXPECT_THROW(dm.People->remove(), Abort);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(count("select count(*) from PERSONS where PRN_ID = :ID", {clara}), 1);
}

TEST_P(MembersTest, MailAddressesAreLookedUpWithoutMovingTheList)
{
    const int bob = person("BOB", "bob@example.org");
    const int clara = person("CLARA");
    dm.People->requery();
    ASSERT_TRUE(dm.People->locate("PRN_ID", clara));
    const int at = dm.People->recNo();
    EXPECT_EQ(dm.GetPersonMail(bob), "bob@example.org");
    EXPECT_EQ(dm.GetPersonMail(clara), "");
    // An unknown id gives "", the same as a member without a mail address.
    EXPECT_EQ(dm.GetPersonMail(bob + 1000), "");
    EXPECT_EQ(dm.People->recNo(), at);
    dm.People->edit();
    dm.People->fieldByName("PRN_MAIL")->setValue("typing");
    // The lookup works while a row is being edited and neither posts nor cancels that edit.
    EXPECT_EQ(dm.GetPersonMail(bob), "bob@example.org");
    EXPECT_TRUE(dm.People->isEditing()) << "an edit in progress is neither saved nor lost";
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(MembersTest);

} // namespace
