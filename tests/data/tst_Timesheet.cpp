/*
 * Tests how the data module lists, starts, edits, deletes and saves timesheet hours, with each
 * test instantiated through the engine macro at the end. SetUp builds BOB and a project, group and
 * part for every test. Each test then makes ANNA ("me") the project's manager or a plain member
 * through selectProject and opens a task through openTask. It drives TaskTimesheet with start,
 * fill and save, the same steps the grid takes. A refusal shows up as an Abort plus the captured
 * messages, and save turns these into one string so table-driven cases can compare outcomes.
 */
#include "DataFixture.h"

#include <limits>

namespace {

class TimesheetTest : public DataTest
{
protected:
    // If the base SetUp skipped the test or failed fatally, nothing is built and the ids below
    // stay 0. People is requeried so that its rows include the BOB just inserted.
    void SetUp() override
    {
        DataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bob = person("BOB");
        projectId = project();
        groupId = group(projectId);
        partId = part(groupId);
        dm.People->requery();
    }
    // ANNA manages the project, or only BOB does.
    void selectProject(bool annaManages)
    {
        // Clearing MANAGERS first leaves exactly one manager, so calling this repeatedly in a loop
        // switches the role instead of adding managers. The project is reopened after the insert
        // so that the IsManager assertion reads the new row.
        sql().execute("delete from MANAGERS");
        sql().execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {projectId, annaManages ? me : bob});
        dm.OpenProjects();
        ASSERT_TRUE(dm.OpenGroups(projectId));
        ASSERT_EQ(dm.IsManager(), annaManages);
    }
    // Opens the task record and its timesheet, as the tree does.
    void openTask(int taskId)
    {
        ASSERT_TRUE(dm.OpenTask(taskId));
        ASSERT_TRUE(dm.OpenTaskTimesheet(taskId));
    }
    // Starts an entry as the grid does; false when the rules discarded it.
    bool start(int taskId)
    {
        // The rules run inside append. An Abort there means the entry was discarded, and the
        // dataset stays in Browse with no row. When append succeeds it has already filled in the
        // person and today's date, which the tests read without setting them, so only the task id
        // is set here.
        try {
            dm.TaskTimesheet->append();
        } catch (const Abort &) {
            return false;
        }
        dm.TaskTimesheet->fieldByName("HOR_TASKID")->setValue(taskId);
        return true;
    }
    // An invalid QVariant leaves that field empty, which is how the save cases build entries with
    // a missing day, hours or note.
    void fill(const QVariant &day, const QVariant &hours, const QVariant &note = "work")
    {
        dm.TaskTimesheet->fieldByName("HOR_DATE")->setValue(day);
        dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(hours);
        dm.TaskTimesheet->fieldByName("HOR_NOTE")->setValue(note);
    }
    // Saves the pending entry; the refusal's text, "" when saved, "<silent>" when refused without one.
    QString save()
    {
        // Messages are cleared so that last() refers only to this post. A warning shown on a
        // successful post is returned as "unexpected: ..." so that it fails a comparison with "".
        messages.clear();
        try {
            dm.TaskTimesheet->post();
        } catch (const Abort &) {
            return messages.shown.isEmpty() ? "<silent>" : messages.last();
        }
        return messages.shown.isEmpty() ? "" : "unexpected: " + messages.last();
    }

    // These stay 0 until SetUp fills them; they hold BOB's id and the fixture's project, group and
    // part ids.
    int bob = 0, projectId = 0, groupId = 0, partId = 0;
};

// Trace of the listings: the group covers t1 and t2, so May 10 (3), May 5 (2) and May 1 (1) are
// listed, newest first. The May 11 entry falls after the range and t3 sits in group G2, so neither
// is listed. The part and the task cover only t1, giving 2 and 1.
TEST_P(TimesheetTest, ListingsShowTheEntriesBelowTheNodeInTheDateRangeNewestFirst)
{
    const int otherPart = part(groupId, "OTHER"), elsewhere = part(group(projectId, "G2"));
    const int t1 = task(partId), t2 = task(otherPart), t3 = task(elsewhere);
    const QDate may1(2026, 5, 1), may5(2026, 5, 5), may10(2026, 5, 10), may11(2026, 5, 11);
    book(t1, me, may1, 1);
    book(t1, bob, may5, 2);
    book(t2, me, may10, 3);
    book(t2, me, may11, 4); // after the range
    book(t3, me, may5, 5);  // another group

    // The bounds are passed in reverse order and come back sorted.
    dm.SetDateRange(may10, may1);
    EXPECT_EQ(dm.DateFrom(), may1);
    EXPECT_EQ(dm.DateTo(), may10);

    // Collects the hours in listing order by walking the dataset from first() to eof().
    auto hours = [](Dataset *ds) {
        QList<double> out;
        for (ds->first(); !ds->eof(); ds->next())
            out << ds->fieldByName("HOR_TIME")->asFloat();
        return out;
    };
    ASSERT_EQ(dm.OpenGroupTimesheet(groupId), dm.GroupTimesheet);
    EXPECT_EQ(hours(dm.GroupTimesheet), QList<double>({3, 2, 1})) << "both ends of the range are included";
    ASSERT_EQ(dm.OpenPartTimesheet(partId), dm.PartTimesheet);
    EXPECT_EQ(hours(dm.PartTimesheet), QList<double>({2, 1}));
    ASSERT_EQ(dm.OpenTaskTimesheet(t1), dm.TaskTimesheet);
    EXPECT_EQ(hours(dm.TaskTimesheet), QList<double>({2, 1}));
    dm.TaskTimesheet->first();
    EXPECT_EQ(dm.TaskTimesheet->fieldByName("Person")->asString(), "BOB");
    EXPECT_EQ(dm.TaskTimesheet->fieldByName("HOR_DATE")->asDate(), may5);

    // All three listings share the same fields in the same order, with HOR_ID, HOR_PERSONID and
    // HOR_TASKID hidden. Only the task listing is editable and only there is a note required.
    for (Dataset *ds : {dm.GroupTimesheet, dm.PartTimesheet, dm.TaskTimesheet}) {
        SCOPED_TRACE(ds->name().toStdString());
        QStringList shown, labels;
        for (const Field *f : ds->fields()) {
            shown << f->name();
            if (f->visible)
                labels << QString("%1:%2").arg(f->label()).arg(f->displayWidth);
        }
        EXPECT_EQ(shown, QStringList({"HOR_ID", "HOR_DATE", "HOR_TIME", "Person", "HOR_NOTE", "HOR_PERSONID", "HOR_TASKID"}));
        EXPECT_EQ(labels, QStringList({"Day:0", "Hours:5", "Person:20", "Notes:28"}));
        EXPECT_EQ(ds->fieldByName("Person")->size(), 80);
        EXPECT_EQ(ds->isReadOnly(), ds != dm.TaskTimesheet);
        EXPECT_EQ(ds->fieldByName("HOR_NOTE")->required, ds == dm.TaskTimesheet);
    }
    // Editing a read-only listing throws DbError, not the Abort that the rules throw.
    EXPECT_THROW(dm.PartTimesheet->edit(), DbError);

    // Once disconnected, each Open call returns nullptr instead of a dataset.
    dm.Disconnect();
    EXPECT_EQ(dm.OpenGroupTimesheet(groupId), nullptr);
    EXPECT_EQ(dm.OpenPartTimesheet(partId), nullptr);
    EXPECT_EQ(dm.OpenTaskTimesheet(t1), nullptr);
}

// A manager's entry is for the task's assignee, or for the manager when the task is unassigned. A
// member may start an entry only on their own task. Discarding an entry shows no message.
TEST_P(TimesheetTest, WhoMayStartAnEntryAndWhomItIsFor)
{
    const QDate today = QDate::currentDate();
    const int ofBob = task(partId, {{}, bob}), ofAnna = task(partId, {{}, me}), unassigned = task(partId);
    const struct
    {
        const char *name;
        bool manager;
        int taskId;
        int person; // 0: the entry is discarded
    } cases[] = {
        {"manager on another's task", true, ofBob, bob},
        {"manager on an unassigned task", true, unassigned, me},
        {"member on their own task", false, ofAnna, me},
        {"member on an unassigned task", false, unassigned, 0},
        {"member on another's task", false, ofBob, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        selectProject(c.manager);
        openTask(c.taskId);
        EXPECT_EQ(start(c.taskId), c.person != 0);
        if (c.person) {
            EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert);
            EXPECT_EQ(dm.TaskTimesheet->fieldByName("HOR_PERSONID")->asInteger(), c.person);
            EXPECT_EQ(dm.TaskTimesheet->fieldByName("HOR_DATE")->asDate(), today);
            // Cancelling returns the dataset to Browse, so the next case starts from a clean
            // state.
            dm.TaskTimesheet->cancel();
        } else {
            EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Browse);
            EXPECT_TRUE(dm.TaskTimesheet->isEmpty()) << "the discarded entry leaves no row";
        }
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

// A member's edit of BOB's entry aborts and leaves the dataset out of edit mode, while their own
// entry is always editable. A manager may edit both.
TEST_P(TimesheetTest, AMemberChangesOnlyTheirOwnEntriesAManagerEverybodys)
{
    const int t = task(partId, {{}, me});
    const QDate today = QDate::currentDate();
    const int mine = book(t, me, today, 1), bobs = book(t, bob, today, 2);
    for (bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "manager" : "member");
        selectProject(manager);
        openTask(t);
        ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", bobs));
        bool discarded = false;
        try {
            dm.TaskTimesheet->edit();
        } catch (const Abort &) {
            discarded = true;
        }
        EXPECT_EQ(discarded, !manager);
        EXPECT_EQ(dm.TaskTimesheet->isEditing(), manager);
        dm.TaskTimesheet->cancel();
        ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", mine));
        dm.TaskTimesheet->edit();
        EXPECT_TRUE(dm.TaskTimesheet->isEditing());
        dm.TaskTimesheet->cancel();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// checkDelete and remove each refuse the member separately, and each shows the message, so the
// same text appears twice. BOB's row stays in the table.
TEST_P(TimesheetTest, AMemberDeletesOnlyTheirOwnEntriesAManagerEverybodys)
{
    const int t = task(partId, {{}, me});
    const QDate today = QDate::currentDate();
    const int bobs = book(t, bob, today, 2);
    selectProject(false);
    openTask(t);
    ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", bobs));
    // Asked before any question, and again by the delete itself.
    EXPECT_THROW(dm.TaskTimesheet->checkDelete(), Abort);
    EXPECT_THROW(dm.TaskTimesheet->remove(), Abort);
    EXPECT_EQ(count("select count(*) from HOURS where HOR_ID = :I", {bobs}), 1);
    EXPECT_EQ(messages.texts(), QStringList(2, "Only a manager of this project may delete another member's hours."));

    messages.clear();
    // This entry is booked after the task was opened, so the task is reopened before it can be
    // located.
    const int mine = book(t, me, today, 1);
    openTask(t);
    ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", mine));
    EXPECT_NO_DB_ERROR(dm.TaskTimesheet->remove());
    selectProject(true);
    openTask(t);
    ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", bobs));
    EXPECT_NO_DB_ERROR(dm.TaskTimesheet->remove());
    EXPECT_EQ(count("select count(*) from HOURS"), 0);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.last().toStdString();
}

// ANNA already has 20 hours on May 3 in another project, and BOB's 8 do not count for her, so at
// most 4 more fit. 4.5 makes 24.5 and is refused, while 4 makes exactly 24 and is saved. Missing
// fields are named together in the order Day, Hours, Notes.
TEST_P(TimesheetTest, SavingChecksTheFieldsTheTaskDatesAndTheDailyLimit)
{
    selectProject(true);
    const QDate may3(2026, 5, 3), may10(2026, 5, 10), may11(2026, 5, 11);
    const int t = task(partId, {{}, me, may3, may10});
    const int elsewhere = task(part(group(project("OTHER"))), {{}, me});
    book(elsewhere, me, may3, 20); // another project's hours count towards the same day
    book(t, bob, may3, 8);         // another member's do not
    const QString limit = "Trying to alocate more than 24 hours for ANNA";
    const struct
    {
        const char *name;
        QVariant day, hours, note;
        QString outcome;
        // Only the "no member" case sets this; it clears Person after fill.
        bool noPerson = false;
    } cases[] = {
        {"no hours", may3, {}, "work", "Please fill in the entry's Hours."},
        {"no note", may3, 1, {}, "Please fill in the entry's Notes."},
        {"an empty note", may3, 1, "", "Please fill in the entry's Notes."},
        {"no day", {}, 1, "work", "Please fill in the entry's Day."},
        {"no day and no note", {}, 1, {}, "Please fill in the entry's Day and Notes."},
        {"nothing", {}, {}, {}, "Please fill in the entry's Day, Hours and Notes."},
        {"no member", may3, 1, "work", "Please fill in the entry's Person.", /*noPerson*/ true},
        {"negative hours", may3, -4, "work", "Hours cannot be negative!"},
        {"after the completion day", may11, 1, "work", "Entering date later than completion date!"},
        {"before the issue day", may3.addDays(-1), 1, "work", "Entering date earlier than date issued!"},
        {"more than 24 with the other project", may3, 4.5, "work", limit},
        {"exactly 24", may3, 4, "work", ""},
        {"on the completion day", may10, 1, "work", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openTask(t);
        ASSERT_TRUE(start(t));
        fill(c.day, c.hours, c.note);
        if (c.noPerson)
            dm.TaskTimesheet->fieldByName("Person")->clear();
        EXPECT_EQ(save(), c.outcome);
        // Every refusal is a warning. The daily limit's message carries the bare program title,
        // while the other messages carry the console's full title.
        if (!messages.shown.isEmpty()) {
            EXPECT_EQ(messages.shown.back().kind, "warning");
            EXPECT_EQ(messages.shown.back().title, c.outcome == limit ? "Velmora" : "Velmora - Management Console 1.0");
        }
        if (c.outcome.isEmpty()) {
            EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Browse);
        } else {
            EXPECT_EQ(dm.TaskTimesheet->state(), Dataset::State::Insert) << "kept for correction";
            // A refused entry stays in Insert with what was typed, so the user can correct it.
            // Whole-number hours read back as a double, and a missing value stays invalid.
            EXPECT_EQ(dm.TaskTimesheet->fieldByName("HOR_TIME")->value(), c.hours.isValid() ? QVariant(c.hours.toDouble()) : QVariant());
            dm.TaskTimesheet->cancel();
        }
    }
    // Three rows remain on t: BOB's 8 and the two saved cases, 4 and 1. ANNA's May 3 total is 20
    // plus 4.
    EXPECT_EQ(count("select count(*) from HOURS where HOR_TASKID = :T", {t}), 3);
    EXPECT_DOUBLE_EQ(value("select sum(HOR_TIME) from HOURS where HOR_PERSONID = :P and HOR_DATE = :D", {me, may3}).toDouble(), 24);

    // The daily limit's message names the entry's member under the program's title.
    openTask(t);
    ASSERT_TRUE(start(t));
    fill(may3, 0.25);
    EXPECT_EQ(save(), limit);
    EXPECT_EQ(messages.shown.back().title, "Velmora");
}

// The rows are inserted with raw SQL, so their days carry a time of day. The listings still match
// September 1 exactly and not the day before, which shows they compare by day rather than by the
// stored text.
TEST_P(TimesheetTest, DaysWrittenWithATimeAreListedAndCountedOnTheirDay)
{
    // Another SQL client may write a day as "2026-09-01 00:00:00".
    selectProject(true);
    const QDate sep1(2026, 9, 1), today = QDate::currentDate();
    const int t = task(partId, {{}, me});
    auto bookAs = [&](const QString &day, double hours) {
        sql().execute(QString("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) "
                              "values (:T, '%1', :H, :P, 'elsewhere')").arg(day),
                      {t, hours, me});
    };
    bookAs("2026-09-01 00:00:00", 20);
    bookAs(today.toString(Qt::ISODate) + " 00:00:00", 1.5);

    dm.SetDateRange(sep1, sep1);
    for (Dataset *ds : {dm.OpenGroupTimesheet(groupId), dm.OpenPartTimesheet(partId), dm.OpenTaskTimesheet(t)}) {
        ASSERT_TRUE(ds);
        SCOPED_TRACE(ds->name().toStdString());
        ASSERT_EQ(ds->recordCount(), 1) << "listed on its day";
        EXPECT_EQ(ds->fieldByName("HOR_DATE")->asDate(), sep1);
    }
    dm.SetDateRange(sep1.addDays(-1), sep1.addDays(-1));
    EXPECT_TRUE(dm.OpenTaskTimesheet(t)->isEmpty());

    // The day's limit counts them.
    openTask(t);
    ASSERT_TRUE(start(t));
    fill(sep1, 4.5);
    // 20 hours plus 4.5 makes 24.5, which is refused; changing only the hours to 4 makes 24 and is
    // saved.
    EXPECT_EQ(save(), "Trying to alocate more than 24 hours for ANNA");
    // The refused entry is still in Insert, so changing one field and saving again posts it.
    dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(4);
    EXPECT_EQ(save(), "");

    // So does the status bar's "Total hours today".
    EXPECT_DOUBLE_EQ(dm.HoursToday(), 1.5);
}

TEST_P(TimesheetTest, ChangingAStoredEntryCountsOnlyItsNewHours)
{
    selectProject(true);
    const QDate day(2026, 5, 3), other(2026, 5, 4);
    const int t = task(partId, {{}, me});
    const int entry = book(t, me, day, 8);
    book(t, me, day, 6);
    book(task(partId), me, day, 8); // 14 besides the entry
    book(t, me, other, 20);
    // The range spans both days so that the entry is still listed, and so can be located, after it
    // moves.
    dm.SetDateRange(day, other);

    const struct
    {
        QVariant day;
        double hours;
        bool saved;
    } cases[] = {
        {day, 10, true},     // 14 + 10
        {day, 10.5, false},  // 14 + 10.5
        {other, 6, false},   // moved to a day with 20: its hours there are 26
        {other, 4, true},    // 20 + 4
    };
    for (const auto &c : cases) {
        openTask(t);
        ASSERT_TRUE(dm.TaskTimesheet->locate("HOR_ID", entry));
        dm.TaskTimesheet->edit();
        dm.TaskTimesheet->fieldByName("HOR_DATE")->setValue(c.day);
        dm.TaskTimesheet->fieldByName("HOR_TIME")->setValue(c.hours);
        EXPECT_EQ(save().isEmpty(), c.saved) << c.hours << " " << messages.last().toStdString();
        if (!c.saved)
            dm.TaskTimesheet->cancel();
    }
    EXPECT_DOUBLE_EQ(value("select HOR_TIME from HOURS where HOR_ID = :ID", {entry}).toDouble(), 4);
}

TEST_P(TimesheetTest, ASavedEntryRefreshesTheStatusBar)
{
    selectProject(true);
    const QDate today = QDate::currentDate();
    const int t = task(partId, {{}, me});
    book(t, me, today, 1.5);
    openTask(t);
    ASSERT_TRUE(start(t));
    fill(today, 2);
    ASSERT_EQ(save(), "");
    // The second value, 3.5, is today's total: the 1.5 booked earlier plus the 2 just saved. Each
    // save refreshes the status bar once.
    ASSERT_EQ(totals.calls.size(), 1);
    EXPECT_EQ(totals.calls[0].first, 1);
    EXPECT_DOUBLE_EQ(totals.calls[0].second, 3.5);
    // Posting gives the entry its HOR_ID and shows ANNA as its person.
    EXPECT_GT(dm.TaskTimesheet->fieldByName("HOR_ID")->asInteger(), 0);
    EXPECT_EQ(dm.TaskTimesheet->fieldByName("Person")->asString(), "ANNA");

    // Choosing another member by name books the entry for them.
    dm.TaskTimesheet->edit();
    // Setting Person by name resolves to BOB's id before the entry is saved.
    dm.TaskTimesheet->fieldByName("Person")->setValue("BOB");
    EXPECT_EQ(dm.TaskTimesheet->fieldByName("HOR_PERSONID")->asInteger(), bob);
    ASSERT_EQ(save(), "");
    EXPECT_EQ(value("select HOR_PERSONID from HOURS where HOR_ID = :ID", {dm.TaskTimesheet->fieldByName("HOR_ID")->value()}).toInt(), bob);
    EXPECT_EQ(totals.calls.size(), 2);
}

// NaN and infinite hours, whether given as text or as a double, and a note containing NUL are
// refused by setValue itself with a DbError. They are refused before post is ever reached.
TEST_P(TimesheetTest, HoursThatAreNotAFiniteNumberAndNotesWithNulAreRefused)
{
    selectProject(true);
    const int t = task(partId, {QVariant(), me});
    openTask(t);
    const QDate day = QDate::currentDate();
    const struct
    {
        const char *field;
        QVariant value;
        const char *says;
    } cases[] = {
        {"HOR_TIME", "nan", "not a valid number"},
        {"HOR_TIME", "inf", "not a valid number"},
        {"HOR_TIME", "-Infinity", "not a valid number"},
        {"HOR_TIME", std::numeric_limits<double>::quiet_NaN(), "not a valid number"},
        {"HOR_NOTE", QString("work") + QChar(0) + QString(300, 'x'), "NUL"},
    };
    for (const auto &c : cases) {
        // The trace shows at most 10 characters, because the note case is over 300 characters long
        // and holds a NUL.
        SCOPED_TRACE(c.value.toString().left(10).toStdString());
        ASSERT_TRUE(start(t));
        fill(day, 1.0);
        try {
            dm.TaskTimesheet->fieldByName(c.field)->setValue(c.value);
            ADD_FAILURE() << "accepted";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
        }
        // Each case cancels its entry so the next start appends a fresh one.
        dm.TaskTimesheet->cancel();
    }
    EXPECT_EQ(count("select count(*) from HOURS"), 0);

    // Written past the rules, the statement is still stopped before the engine.
    for (const QVariant &hours : {QVariant(std::numeric_limits<double>::quiet_NaN()), QVariant(qInf())})
        EXPECT_THROW(book(t, me, day, hours.toDouble()), DbError);
    EXPECT_THROW(book(t, me, day, 1.0, QString("a") + QChar(0) + "b"), DbError);
    EXPECT_EQ(count("select count(*) from HOURS"), 0);

    // The 24-hour check still works for the day.
    ASSERT_TRUE(start(t));
    // 25 hours is over the limit on its own, with no other hours that day.
    fill(day, 25.0);
    EXPECT_TRUE(save().startsWith("Trying to alocate more than 24 hours"));
}

// Runs every test above once for each engine the macro instantiates.
VELMORA_INSTANTIATE_ENGINES(TimesheetTest);

} // namespace
