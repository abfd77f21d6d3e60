/*
 * Exercises Dataset, a row set read from a query or table that can be browsed, edited and written
 * back, on each engine. The cases cover fields, navigation, the Browse, Edit and Insert states
 * with post and cancel, rows changed elsewhere, event handlers, filters and lookups, signals and
 * large objects. DatasetTest's SetUp inserts CLARA, ANNA and BOB and points the fixture's people
 * at PERSONS ordered by PRN_NAME, so an opened people starts on ANNA. Changes reach the database
 * on post() or remove(). Until requery(), the dataset keeps the rows it read, so inserts made
 * through Command stay unseen.
 */
#include "TestDb.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"

#include <QFile>
#include <QSignalSpy>

namespace {

class DatasetTest : public ConnectedTest
{
protected:
    // Returns early when the base setup skipped or failed, so no rows are inserted without a
    // usable connection.
    void SetUp() override
    {
        ConnectedTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Command cmd(conn);
        for (const char *n : {"CLARA", "ANNA", "BOB"})
            cmd.execute("insert into PERSONS (PRN_NAME, PRN_MAIL) values (:N, :M)", {n, QString(n).toLower() + "@example.org"});
        // The second argument is the column the rows come back ordered by, which is why ANNA is
        // the current row right after open().
        people.setTableName("PERSONS", "PRN_NAME");
    }
    int personId(const QString &name) { return Command(conn).selectValue("select PRN_ID from PERSONS where PRN_NAME = :N", {name}).toInt(); }

    // Takes &conn from the base class, whose members are built before this one, so the pointer is
    // valid when people is built.
    Dataset people{&conn, "People"};
};

TEST_P(DatasetTest, ReopeningWithoutDefinedFieldsRebuildsTheFieldsSafely)
{
    // Each opening makes the fields anew; the old ones must be let go of
    // before they are freed (the sanitizer build checks the memory).
    for (const char *sql : {"select PRN_ID, PRN_NAME from PERSONS order by PRN_NAME", "select PRN_NAME, PRN_MAIL, PRN_ID from PERSONS order by PRN_NAME",
                            "select PRN_NAME from PERSONS order by PRN_NAME"}) {
        people.setSql(sql);
        // Runs open, requery, close and open, so fields are built several times for each text.
        // This is the path the comment above refers to.
        people.open();
        people.requery();
        people.close();
        people.open();
        EXPECT_EQ(people.fieldByName("PRN_NAME")->asString(), "ANNA") << sql;
        // The field count must follow the select list: 1 comma gives 2 fields, 2 commas give 3,
        // none gives 1.
        EXPECT_EQ(int(people.fields().size()), QString(sql).count(',') + 1) << sql;
        people.close();
    }
}

TEST_P(DatasetTest, IsASnapshotInItsOrderUntilRequeried)
{
    people.open();
    ASSERT_EQ(people.recordCount(), 3);
    EXPECT_EQ(people.fieldByName("PRN_NAME")->asString(), "ANNA");
    // Inserted through a separate Command; the open dataset still holds its three rows.
    Command(conn).execute("insert into PERSONS (PRN_NAME) values ('AARON')");
    EXPECT_EQ(people.recordCount(), 3) << "other changes appear only after a re-query";
    people.last();
    EXPECT_EQ(people.fieldByName("prn_name")->asString(), "CLARA") << "field names match without regard to case";
    // Re-reading picks up AARON, who sorts before ANNA and so becomes both the first and the
    // current row.
    people.requery();
    EXPECT_EQ(people.recordCount(), 4);
    EXPECT_EQ(people.recNo(), 0) << "a re-query makes the first row current";
    EXPECT_EQ(people.fieldByName("PRN_NAME")->asString(), "AARON");

    QStringList walked;
    // first(), eof() and next() walk all four rows in PRN_NAME order.
    for (people.first(); !people.eof(); people.next())
        walked << people.fieldByName("PRN_NAME")->asString();
    EXPECT_EQ(walked, QStringList({"AARON", "ANNA", "BOB", "CLARA"}));
}

TEST_P(DatasetTest, EditPostWritesChangedColumnsBackAndKeepsOldValueUntilThen)
{
    people.open();
    ASSERT_TRUE(people.locate("PRN_NAME", "BOB"));
    people.edit();
    people.fieldByName("PRN_MAIL")->setValue("robert@example.org");
    // Until post(), oldValue() keeps what was read, and asString() shows the pending change.
    EXPECT_EQ(people.fieldByName("PRN_MAIL")->oldValue().toString(), "bob@example.org");
    EXPECT_EQ(people.fieldByName("PRN_MAIL")->asString(), "robert@example.org");
    people.post();
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    // After post(), the written value becomes the old value, and the database row holds it too.
    EXPECT_EQ(people.fieldByName("PRN_MAIL")->oldValue().toString(), "robert@example.org");
    EXPECT_EQ(Command(conn).selectValue("select PRN_MAIL from PERSONS where PRN_NAME = 'BOB'").toString(), "robert@example.org");

    people.edit();
    people.fieldByName("PRN_MAIL")->setValue("nobody");
    // cancel() puts back the value as of the last post and returns to Browse, where setValue
    // throws.
    people.cancel();
    EXPECT_EQ(people.fieldByName("PRN_MAIL")->asString(), "robert@example.org");
    EXPECT_THROW(people.fieldByName("PRN_MAIL")->setValue("x"), DbError) << "no change outside editing";
}

TEST_P(DatasetTest, InsertAppendAndDeleteAreWrittenBack)
{
    people.open();
    people.append();
    EXPECT_EQ(people.state(), Dataset::State::Insert);
    // append() enters Insert with every old value null.
    EXPECT_TRUE(people.fieldByName("PRN_NAME")->oldValue().isNull()) << "a new row has no stored values";
    people.fieldByName("PRN_NAME")->setValue("DORA");
    people.post();
    // After post(), PRN_ID holds the identity the database gave the new row, even though the test
    // never set it.
    const int id = people.fieldByName("PRN_ID")->asInteger();
    EXPECT_EQ(id, personId("DORA")) << "a new row learns the id the database gave it";
    EXPECT_EQ(people.recordCount(), 4);

    // insert() followed by cancel() adds no row and returns to the row that was current, DORA.
    people.insert();
    people.cancel();
    EXPECT_EQ(people.recordCount(), 4) << "a cancelled insert leaves no row";
    EXPECT_EQ(people.fieldByName("PRN_NAME")->asString(), "DORA");

    ASSERT_TRUE(people.locate("PRN_NAME", "ANNA"));
    // remove() deletes both the dataset row and the database row: 4 rows become 3.
    people.remove();
    EXPECT_EQ(people.recordCount(), 3);
    EXPECT_EQ(Command(conn).selectValue("select count(*) from PERSONS where PRN_NAME = 'ANNA'").toInt(), 0);
}

TEST_P(DatasetTest, SavingARowAnotherUserDeletedFails)
{
    people.open();
    ASSERT_TRUE(people.locate("PRN_NAME", "BOB"));
    // Deletes BOB underneath the open dataset, which still shows the row.
    Command(conn).execute("delete from PERSONS where PRN_NAME = 'BOB'");
    people.edit();
    people.fieldByName("PRN_MAIL")->setValue("x@example.org");
    // post() must throw because the row it read is gone, and the state stays Edit so the change is
    // not lost.
    EXPECT_THROW(people.post(), DbError);
    EXPECT_EQ(people.state(), Dataset::State::Edit) << "a failed save keeps the edit for correction";
}

TEST_P(DatasetTest, ARowWrittenByAnotherProgramIsReadByItsDayAndBytesAndSavedAgain)
{
    // Another SQL client may store a day with a time, notes as text instead of
    // bytes, or a padded name: the row still holds what this console read, so
    // saving it again must not end in "changed by another user meanwhile".
    Command cmd(conn);
    // Builds one row in each table the cases update. The group name is stored padded with spaces
    // so the GRP_NAME case can read it back trimmed.
    const int prj = int(cmd.executeInsert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID"));
    const int grp = int(cmd.executeInsert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G   ')", {prj}, "GRP_ID"));
    const int prt = int(cmd.executeInsert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {grp}, "PRT_ID"));
    const int tsk = int(cmd.executeInsert("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'task')", {prt}, "TSK_ID"));
    const int hor = int(cmd.executeInsert("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) "
                                          "values (:T, '2026-09-01 00:00:00', 2, :P, 'n')",
                                          {tsk, personId("ANNA")}, "HOR_ID"));
    const QDate june1(2026, 6, 1);
    const struct
    {
        // stored is a raw SQL literal written straight into the column, read is what the dataset
        // must show for it, and written is the new value it must save. For example,
        // '2026-06-01T09:30:00' must read as June 1 at 09:30, then save as June 3 at midnight with
        // no conflict.
        const char *table, *key, *column, *stored;
        int id;
        QVariant read, written;
    } cases[] = {
        {"TASKS", "TSK_ID", "TSK_NOTES", "'plain notes'", tsk, QByteArray("plain notes"), QByteArray("{\\rtf1 new}")},
        {"TASKS", "TSK_ID", "TSK_ISSUEDATE", "'2026-06-01 00:00:00'", tsk, QDateTime(june1, QTime(0, 0)), QDateTime(june1.addDays(1), QTime(0, 0))},
        {"TASKS", "TSK_ID", "TSK_ISSUEDATE", "'2026-06-01T09:30:00'", tsk, QDateTime(june1, QTime(9, 30)), QDateTime(june1.addDays(2), QTime(0, 0))},
        {"TASKS", "TSK_ID", "TSK_ESTIMATEDATE", "'2026-06-01 09:30'", tsk, QDateTime(june1, QTime(9, 30)), QDateTime(june1.addDays(3), QTime(0, 0))},
        {"HOURS", "HOR_ID", "HOR_DATE", "'2026-09-01 00:00:00'", hor, QDate(2026, 9, 1), QDate(2026, 9, 2)},
        {"GROUPS", "GRP_ID", "GRP_NAME", "'G   '", grp, "G", "H"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 = %2").arg(c.column, c.stored).toStdString());
        const QString key = c.key;
        // The literal is pasted into the update text instead of bound, so the column holds exactly
        // what another client might write.
        cmd.execute(QString("update %1 set %2 = %3 where %4 = :ID").arg(c.table, c.column, c.stored, key), {c.id});
        Dataset ds(&conn, "Row");
        ds.setSql(QString("select %1, %2 from %3 where %1 = :ID").arg(key, c.column, c.table));
        ds.setParameter("ID", c.id);
        ds.open();
        EXPECT_EQ(ds.fieldByName(c.column)->value(), c.read);
        ds.edit();
        ds.fieldByName(c.column)->setValue(c.written);
        EXPECT_NO_DB_ERROR(ds.post());
        // Re-reading shows the saved value as the column stores it now.
        ds.requery();
        EXPECT_EQ(ds.fieldByName(c.column)->value(), c.written);
    }

    // Compared by its day, a day another console did change is still found changed.
    cmd.execute("update TASKS set TSK_ISSUEDATE = '2026-06-01 00:00:00' where TSK_ID = :ID", {tsk});
    Dataset task(&conn, "Task");
    task.setSql("select TSK_ID, TSK_ISSUEDATE from TASKS where TSK_ID = :ID");
    // Defined fields fix the columns. The label set on TSK_ISSUEDATE is the name used in the
    // conflict message checked below.
    task.defineField("TSK_ID");
    task.defineField("TSK_ISSUEDATE")->displayLabel = "Issued";
    task.setParameter("ID", tsk);
    task.open();
    // Another writer changes the day after the dataset read it, from June 1 to June 5.
    cmd.execute("update TASKS set TSK_ISSUEDATE = '2026-06-05 00:00:00' where TSK_ID = :ID", {tsk});
    task.edit();
    task.fieldByName("TSK_ISSUEDATE")->setValue(QDate(2026, 6, 9));
    try {
        task.post();
        ADD_FAILURE() << "the other console's day was overwritten unseen";
    } catch (const DbError &e) {
        // The conflict carries Dataset::kConflictCode. Its text lists the field under its label
        // with the day now stored, shown as yyyy-MM-dd.
        EXPECT_EQ(e.nativeCode(), Dataset::kConflictCode);
        EXPECT_TRUE(e.text().contains("\nIssued: 2026-06-05\n")) << e.text().toStdString();
    }
}

TEST_P(DatasetTest, HandlersRunInOrderAndMayRefuse)
{
    people.open();
    QStringList log;
    // Each handler appends its name, so log records the order the handlers ran in.
    people.beforeInsert = [&](Dataset &) { log << "beforeInsert"; };
    people.afterInsert = [&](Dataset &) { log << "afterInsert"; };
    people.beforeEdit = [&](Dataset &) { log << "beforeEdit"; };
    people.afterEdit = [&](Dataset &) { log << "afterEdit"; };
    people.afterPost = [&](Dataset &) { log << "afterPost"; };
    people.beforeCancel = [&](Dataset &) { log << "beforeCancel"; };
    people.afterCancel = [&](Dataset &) { log << "afterCancel"; };
    // beforeDelete throws Abort, so every delete is refused before anything is removed.
    people.beforeDelete = [&](Dataset &) { log << "beforeDelete"; throw Abort(); };
    // Refuses the save while PRN_NAME is empty. That is the case for the first post after
    // append(), so the first post throws and the state stays Insert.
    people.beforePost = [&](Dataset &ds) {
        log << "beforePost";
        if (ds.fieldByName("PRN_NAME")->asString().isEmpty())
            throw Abort();
    };

    people.append();
    EXPECT_THROW(people.post(), Abort);
    EXPECT_EQ(people.state(), Dataset::State::Insert) << "a refused save keeps the row being edited";
    people.fieldByName("PRN_NAME")->setValue("EVA");
    people.post();
    people.edit();
    people.cancel();
    EXPECT_THROW(people.remove(), Abort);
    EXPECT_EQ(people.recordCount(), 4) << "a refused delete keeps the row";
    // The steps append, refused post, post, edit, cancel and refused remove give this order. A
    // refused post logs only beforePost, and a refused delete logs only beforeDelete. The 4 rows
    // are the three from SetUp plus EVA.
    EXPECT_EQ(log, QStringList({"beforeInsert", "afterInsert", "beforePost", "beforePost", "afterPost", "beforeEdit",
                                "afterEdit", "beforeCancel", "afterCancel", "beforeDelete"}));

    // A handler may discard the new row itself (a refused insert).
    people.afterInsert = [](Dataset &ds) { ds.cancel(); };
    people.append();
    EXPECT_EQ(people.state(), Dataset::State::Browse);
    EXPECT_EQ(people.recordCount(), 4);
}

TEST_P(DatasetTest, RowFilterLocateAndLookup)
{
    Command cmd(conn);
    const int anna = personId("ANNA"), bob = personId("BOB");
    // MANAGERS rows: project 1 with ANNA and BOB, project 2 with ANNA.
    for (auto [project, person] : {std::pair{1, anna}, {1, bob}, {2, anna}})
        cmd.execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {project, person});
    people.open();
    Dataset managers(&conn, "Managers");
    managers.setTableName("Managers");
    managers.defineField("PM_PROJECTID");
    managers.defineField("PM_PERSONID");
    // Member shows the PRN_NAME of the people row whose PRN_ID equals PM_PERSONID, which is why
    // people is opened first.
    Field *member = managers.defineLookupField("Member", "PM_PERSONID", &people, "PRN_ID", "PRN_NAME", 30);
    managers.open();
    EXPECT_EQ(managers.recordCount(), 3);

    // Once setFiltered(true) is on, only rows for project 1 are counted and walked: 2 of the 3.
    managers.setFilter(QString("PM_PROJECTID = %1").arg(1));
    managers.setFiltered(true);
    ASSERT_EQ(managers.recordCount(), 2);
    QStringList names;
    for (managers.first(); !managers.eof(); managers.next())
        names << member->asString();
    names.sort();
    EXPECT_EQ(names, QStringList({"ANNA", "BOB"}));

    // Setting the lookup text sets the key; the table has no key of its own.
    managers.append();
    managers.fieldByName("PM_PROJECTID")->setValue(1);
    // Setting the lookup text searches people for CLARA and stores her PRN_ID in PM_PERSONID. A
    // name that is not in people throws.
    member->setValue("CLARA");
    EXPECT_EQ(managers.fieldByName("PM_PERSONID")->asInteger(), personId("CLARA"));
    EXPECT_THROW(member->setValue("NOBODY"), DbError);
    managers.post();
    // locate() also works on the lookup field.
    EXPECT_TRUE(managers.locate("Member", "BOB"));
    managers.remove();
    // With the filter still on, project 1 now has ANNA and CLARA: BOB's row was removed and
    // CLARA's was added.
    EXPECT_EQ(cmd.selectValue("select count(*) from MANAGERS where PM_PROJECTID = 1").toInt(), 2);
    EXPECT_EQ(cmd.selectValue("select count(*) from MANAGERS where PM_PERSONID = :B", {bob}).toInt(), 0);

    EXPECT_FALSE(people.locate("PRN_NAME", "NOBODY"));
    // lookup() returns the result column of the row whose key matches, or an invalid value when no
    // row does.
    EXPECT_EQ(people.lookup("PRN_ID", anna, "PRN_MAIL").toString(), "anna@example.org");
    EXPECT_FALSE(people.lookup("PRN_ID", -1, "PRN_MAIL").isValid());
}

TEST_P(DatasetTest, DefinedFieldsDecideTheColumnsTheirKindsAndRules)
{
    Dataset hours(&conn, "Hours");
    hours.setSql("select min(PRN_NAME) as FIRSTNAME, count(*) as N from PERSONS where PRN_ID > :Min");
    // Fields come out in the order they were defined, N before FIRSTNAME, whatever the order of
    // the select list.
    hours.defineField("N");
    hours.defineField("FIRSTNAME");
    hours.setParameter("Min", 0);
    hours.setReadOnly(true);
    hours.open();
    ASSERT_EQ(hours.fields().size(), 2u);
    EXPECT_EQ(hours.fields()[0]->name(), "N");
    EXPECT_EQ(hours.fields()[0]->asInteger(), 3);
    EXPECT_EQ(hours.fields()[1]->asString(), "ANNA");
    // A read-only dataset refuses edit().
    EXPECT_THROW(hours.edit(), DbError);

    Dataset missing(&conn, "Missing");
    missing.setSql("select PRN_ID from PERSONS");
    // Defining a column the query does not return makes open() fail.
    missing.defineField("NO_SUCH_COLUMN");
    EXPECT_THROW(missing.open(), DbError);

    // readOnly makes setValue on that field throw, even on a new row. required makes post() throw
    // while the field is null.
    people.defineField("PRN_ID")->readOnly = true;
    people.defineField("PRN_NAME")->required = true;
    people.open();
    people.append();
    EXPECT_THROW(people.fieldByName("PRN_ID")->setValue(5), DbError);
    EXPECT_THROW(people.post(), DbError) << "a required field must have a value";
    people.cancel();
}

TEST_P(DatasetTest, SuspendedControlsHearNothingUntilResumed)
{
    people.open();
    QSignalSpy reset(&people, &Dataset::rowsReset);
    QSignalSpy current(&people, &Dataset::currentChanged);
    // Suspends twice, so it takes two enableControls() calls before signals flow again.
    people.disableControls();
    people.disableControls();
    people.next();
    people.requery();
    people.enableControls();
    // After only one of the two resumes, nothing has been emitted yet.
    EXPECT_EQ(reset.count() + current.count(), 0);
    people.enableControls();
    // When the last resume runs, the changes made while suspended are announced: one rowsReset for
    // the requery and at least one currentChanged.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_GE(current.count(), 1);
}

TEST_P(DatasetTest, LargeObjectsGoToAndFromFilesWhole)
{
    Command cmd(conn);
    cmd.execute("insert into PROJECTS (PRJ_NAME) values ('P')");
    cmd.execute("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {cmd.selectValue("select max(PRJ_ID) from PROJECTS")});
    cmd.execute("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {cmd.selectValue("select max(GRP_ID) from GROUPS")});
    cmd.execute("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'T')", {cmd.selectValue("select max(PRT_ID) from PARTS")});
    const QVariant task = cmd.selectValue("select max(TSK_ID) from TASKS");

    QByteArray bytes;
    // 300000 bytes following i*7 mod 256. Since 7 and 256 share no factor, every byte value
    // appears, zero included.
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(i * 7 % 256));
    QTemporaryDir dir;
    const QString in = dir.filePath("in.bin"), out = dir.filePath("out.bin");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    Dataset atm(&conn, "Attachment");
    atm.setSql("select * from ATTACHMENTS where ATM_TASKID = :T");
    atm.setParameter("T", task);
    atm.open();
    atm.append();
    atm.fieldByName("ATM_TASKID")->setValue(task);
    atm.fieldByName("ATM_ORGFILE")->setValue("in.bin");
    // loadFromFile reads the whole file into the field, and after post() and requery() saveToFile
    // writes it out again. The two files must match byte for byte.
    atm.fieldByName("ATM_BLOB")->loadFromFile(in);
    atm.post();
    atm.requery();
    atm.fieldByName("ATM_BLOB")->saveToFile(out);
    QFile r(out);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_TRUE(r.readAll() == bytes);

    atm.edit();
    // A missing source file throws, and so does a target in a folder that does not exist (the
    // check after cancel()).
    EXPECT_THROW(atm.fieldByName("ATM_BLOB")->loadFromFile(dir.filePath("missing")), DbError);
    atm.cancel();
    EXPECT_THROW(atm.fieldByName("ATM_BLOB")->saveToFile(dir.filePath("no/such/dir/x")), DbError);
}

VELMORA_INSTANTIATE_ENGINES(DatasetTest);

} // namespace
