/*
 * Runs on each engine the fixture instantiates and checks the prepared schema. The version row and
 * every declared table must exist, and a second create must throw. Foreign keys refuse to delete
 * parents that still have children, while a manager row stays once its project is gone. Text
 * columns refuse values past their width and read fixed texts back without padding, and required
 * columns refuse null. Rows go in through the insert helper, which returns the generated key that
 * later rows point to.
 */
#include "TestDb.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"

namespace {

class SchemaTest : public ConnectedTest
{
protected:
    // Inserts one row on the test's connection and returns the key the database generated for the
    // column named by id, so a test can chain parent and child rows.
    qint64 insert(const QString &sql, const QVariantList &values, const QString &id)
    {
        return Command(conn).executeInsert(sql, values, id);
    }
};

TEST_P(SchemaTest, HoldsTheVersionMarkerAndEveryTable)
{
    Command cmd(conn);
    EXPECT_EQ(cmd.selectValue("select VERSION from VERSION").toString(), "Velmora 1.0");
    // The marker is the only row of VERSION; the same count is taken again after the refused
    // create below.
    EXPECT_EQ(cmd.selectValue("select count(*) from VERSION").toInt(), 1);
    // Each table the schema declares must answer a count; the table's name goes into the failure
    // message.
    for (const Schema::Table &t : Schema::tables())
        EXPECT_NO_THROW(cmd.selectValue("select count(*) from " + t.name)) << t.name.toStdString();
    // Creating on a prepared database must throw DbError, and the count that follows shows the
    // failed attempt added no second marker row.
    EXPECT_THROW(Schema::create(conn), DbError) << "a prepared database is not prepared twice";
    EXPECT_EQ(cmd.selectValue("select count(*) from VERSION").toInt(), 1);
}

TEST_P(SchemaTest, TheEngineCascadesNothingAndManagersOutliveTheirProject)
{
    Command cmd(conn);
    // Builds one full chain of person, project, group, part, task and booking, so each parent
    // below has exactly one child.
    const qint64 person = insert("insert into PERSONS (PRN_NAME) values ('A')", {}, "PRN_ID");
    const qint64 project = insert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID");
    const qint64 group = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, 'G')", {project}, "GRP_ID");
    const qint64 part = insert("insert into PARTS (PRT_GROUPID, PRT_NAME) values (:G, 'T')", {group}, "PRT_ID");
    const qint64 task = insert("insert into TASKS (TSK_PARTID, TSK_DESC) values (:P, 'T')", {part}, "TSK_ID");
    cmd.execute("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, 1, :P, 'n')",
                {task, QDate::currentDate(), person});
    // The manager row links the project with the same person who booked the hours.
    cmd.execute("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) values (:P, :M)", {project, person});

    // A parent with children is refused rather than emptied behind the program's back.
    for (const char *sql : {"delete from TASKS", "delete from PARTS", "delete from GROUPS", "delete from PERSONS"})
        EXPECT_THROW(cmd.execute(sql), DbError) << sql;
    // The booking survived all four refused deletes, so nothing cascaded.
    EXPECT_EQ(cmd.selectValue("select count(*) from HOURS").toInt(), 1);

    // Deleting from the leaves upward, each step succeeds because its children are already gone.
    cmd.execute("delete from HOURS");
    cmd.execute("delete from TASKS");
    cmd.execute("delete from PARTS");
    cmd.execute("delete from GROUPS");
    cmd.execute("delete from PROJECTS");
    // PROJECTS could be emptied while a MANAGERS row still names the project, and that row
    // remains.
    EXPECT_EQ(cmd.selectValue("select count(*) from MANAGERS").toInt(), 1);

    // A booking for a task that is gone is refused.
    EXPECT_THROW(cmd.execute("insert into HOURS (HOR_TASKID, HOR_DATE, HOR_TIME, HOR_PERSONID, HOR_NOTE) values (:T, :D, 1, :P, 'n')",
                             {task, QDate::currentDate(), person}),
                 DbError);
}

TEST_P(SchemaTest, TextsLongerThanTheirColumnAreRefusedAlikeOnBothEngines)
{
    Command cmd(conn);
    // Each case is an insert of one text and the width in characters its column takes.
    const struct
    {
        const char *sql;
        int width;
    } cases[] = {
        {"insert into PROJECTS (PRJ_NAME) values (:V)", 30},
        {"insert into PERSONS (PRN_NAME) values (:V)", 30},
        {"insert into Types (TYP_NAME) values (:V)", 50},
    };
    for (const auto &c : cases) {
        // Exactly width characters are accepted even when each is a non-ASCII character; one more
        // plain X is refused.
        EXPECT_NO_THROW(cmd.execute(c.sql, {QString(c.width, QChar(0x17D))})) << c.sql << " at its width";
        EXPECT_THROW(cmd.execute(c.sql, {QString(c.width + 1, 'X')}), DbError) << c.sql << " past its width";
    }
    const qint64 project = insert("insert into PROJECTS (PRJ_NAME) values ('P')", {}, "PRJ_ID");
    const qint64 group = insert("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, :N)", {project, "Short"}, "GRP_ID");
    // A 31-character group name is refused, the same past-the-width check for GROUPS.
    EXPECT_THROW(cmd.execute("insert into GROUPS (GRP_PROJECTID, GRP_NAME) values (:P, :N)", {project, QString(31, 'G')}), DbError);
    // Fixed texts read back without their padding and compare equal to what was written.
    EXPECT_EQ(cmd.selectValue("select GRP_NAME from GROUPS where GRP_ID = :G", {group}).toString(), "Short");
    // The short name also matches in a where clause, so comparing against the unpadded text finds
    // the group just inserted.
    EXPECT_EQ(cmd.selectValue("select max(GRP_ID) from GROUPS where GRP_PROJECTID = :P and GRP_NAME = :N", {project, "Short"}).toLongLong(), group);
}

TEST_P(SchemaTest, RequiredColumnsRefuseNull)
{
    Command cmd(conn);
    // A null bound for the name is refused.
    EXPECT_THROW(cmd.execute("insert into PROJECTS (PRJ_NAME) values (:V)", {QVariant()}), DbError);
    // Leaving PRN_NAME out is refused even though another column is given.
    EXPECT_THROW(cmd.execute("insert into PERSONS (PRN_MAIL) values ('x')"), DbError);
    EXPECT_NO_THROW(cmd.execute("insert into PERSONS (PRN_NAME) values ('X')")) << "a member's mail may be empty";
}

// Runs each test of this fixture once for every engine the macro provides.
VELMORA_INSTANTIATE_ENGINES(SchemaTest);

} // namespace
