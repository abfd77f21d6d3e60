// velmora-db secure, add-login and demo --logins, run as an administrator would.
#include "PrivateServer.h"
#include "ServerLogins.h"
#include "TestDb.h"
#include "ToolRun.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QRegularExpression>

namespace {

// The connection string without its account: what a member's console uses.
QString withoutAccount(const QString &cs)
{
    // Whether the parse succeeds is not checked; only the User ID and Password keys are dropped,
    // so the login passed to open() is the one used.
    ConnectionString parsed;
    ConnectionString::parse(cs, &parsed, nullptr);
    parsed.remove("User ID");
    parsed.remove("Password");
    return parsed.toString();
}

// The text a member's login is refused with, or "" when the change is made.
QString tryAs(const QString &cs, const QString &login, const QString &password, const QString &sql)
{
    // Only DbError is caught; any other exception propagates and fails the test.
    try {
        Connection c;
        c.setConnectionString(withoutAccount(cs));
        c.open(login, password);
        Command(c).execute(sql);
        return {};
    } catch (const DbError &e) {
        return e.text();
    }
}

class ToolLogins : public EngineTest
{
protected:
    // The database starts empty because each test builds its schema with the tool's own "create".
    TestDb::Content content() const override { return TestDb::Content::Empty; }
    ServerLogins logins;
};

TEST_P(ToolLogins, SecureThenAddLoginMakeAMembersOwnLogin)
{
    REQUIRE_TOOL();
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "logins are PostgreSQL's; the tool refuses them for a file (ToolUsage)";
    // A database as 'create' makes it.
    const ToolRun created = runTool({"create", cs()});
    // The order below matters: add-login is refused before secure, and only after secure can a
    // member's login be made.
    ASSERT_EQ(created.exitCode, 0) << show(created);
    const QString member = ServerLogins::unique("JONAS");
    logins.remember(member);
    db().exec("insert into PERSONS (PRN_NAME) values (:N)", {member});
    db().exec("insert into PERSONS (PRN_NAME) values ('BOSS')");
    db().exec("insert into PROJECTS (PRJ_NAME) values ('Web shop')");
    // BOSS is made manager of "Web shop", so the member manages no project, and that is why the
    // insert at the end is refused.
    db().exec("insert into MANAGERS (PM_PROJECTID, PM_PERSONID) select PRJ_ID, PRN_ID from PROJECTS, PERSONS "
              "where PRN_NAME = 'BOSS'");

    // The third argument is fed to the tool's stdin, where --password-stdin reads the password.
    const ToolRun early = runTool({"add-login", member, cs(), "--password-stdin"}, QProcessEnvironment::systemEnvironment(), "pw\n");
    EXPECT_EQ(early.exitCode, 1) << show(early);
    EXPECT_TRUE(early.err.contains("velmora-db secure first")) << show(early);

    const ToolRun secured = runTool({"secure", cs()});
    ASSERT_EQ(secured.exitCode, 0) << show(secured);
    // The role that secure makes is named by the server function velmora_group(), and secure must
    // print that name.
    const QString group = db().value("select velmora_group()::text").toString();
    logins.remember(group);
    EXPECT_TRUE(secured.out.contains(group)) << show(secured);
    EXPECT_FALSE(secured.out.contains("Password=")) << "the password is shown: " << show(secured);
    EXPECT_TRUE(secured.err.isEmpty()) << show(secured);

    const QString stranger = ServerLogins::unique("NOBODY");
    const ToolRun refused = runTool({"add-login", stranger, cs(), "--password-stdin"}, QProcessEnvironment::systemEnvironment(), "pw\n");
    EXPECT_EQ(refused.exitCode, 1) << show(refused);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("\"%1\" is not a member of this team").arg(stranger))) << show(refused);
    // A refused add-login leaves no role on the server.
    EXPECT_EQ(db().value("select count(*) from pg_roles where rolname = :R", {stranger}).toInt(), 0);

    // Typed in lower case, the login is named as the member is stored.
    const ToolRun made = runTool({"add-login", member.toLower(), cs(), "--password-stdin"},
                                 QProcessEnvironment::systemEnvironment(), "s3cret word\n");
    ASSERT_EQ(made.exitCode, 0) << show(made);
    EXPECT_TRUE(made.out.contains(QStringLiteral("Made the server login \"%1\"").arg(member))) << show(made);
    EXPECT_FALSE(made.out.contains("s3cret")) << show(made);

    EXPECT_EQ(tryAs(cs(), member, "s3cret word", "select count(*) from TASKS"), "");
    // Part of the password ("s3cret" without " word") must be refused like any wrong one.
    EXPECT_TRUE(tryAs(cs(), member, "s3cret", "select 1").contains("did not accept the user name or password"));
    EXPECT_EQ(tryAs(cs(), member, "s3cret word", "insert into PROJECTS (PRJ_NAME) values ('Mine')"),
              "The server refused this change: only a manager of a project may create projects.");
}

VELMORA_INSTANTIATE_ENGINES(ToolLogins);

// A server of this suite's own: the demo team's logins are named like the
// demo members (ANNA, JONAS, ...), the same on every server, and a superuser
// is at hand.
class PrivateServerLogins : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The private server is made only when an admin connection is set up or VELMORA_REQUIRE_PG
        // asks for it; otherwise SetUp skips.
        if (!TestDb::pgAdminConnectionString().isEmpty() || qEnvironmentVariableIsSet("VELMORA_REQUIRE_PG"))
            s_server = new PrivateServer({}, true);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // Skips in this order: no tool, then no server made, then a server that could not start.
    void SetUp() override
    {
        if (!QFileInfo(toolPath()).isExecutable())
            GTEST_SKIP() << "velmora-db is not built next to the tests: " << toolPath().toStdString();
        if (!s_server)
            GTEST_SKIP() << "PostgreSQL cases are skipped: VELMORA_TEST_PG is not set";
        if (!s_server->available())
            GTEST_SKIP() << s_server->skipReason().toStdString();
    }
    static PrivateServer *s_server;
};
PrivateServer *PrivateServerLogins::s_server = nullptr;

TEST_F(PrivateServerLogins, EachDemoMemberLogsInWithTheNameInLowerCase)
{
    const QString cs = s_server->createDatabase("team");
    const ToolRun r = runTool({"demo", cs, "--logins"});
    ASSERT_EQ(r.exitCode, 0) << show(r);
    // The regex allows any run of spaces between the columns of the tool's table: name, password,
    // role.
    EXPECT_TRUE(r.out.contains(QRegularExpression("ANNA +password anna +manages"))) << show(r);
    EXPECT_TRUE(r.out.contains(QRegularExpression("JONAS +password jonas +team member"))) << show(r);

    EXPECT_EQ(tryAs(cs, "ANNA", "anna", "select count(*) from PROJECTS"), "");
    EXPECT_TRUE(tryAs(cs, "ANNA", "wrong", "select 1").contains("did not accept the user name or password"));
    // JONAS manages nothing: the server says so.
    EXPECT_EQ(tryAs(cs, "JONAS", "jonas", "update PROJECTS set PRJ_NAME = 'Mine'"),
              "The server refused this change: only a manager of this project may rename it.");
}

TEST_F(PrivateServerLogins, ASuperuserSecuresAnotherOwnersTablesWithoutLendingItsRights)
{
    Connection admin;
    admin.setConnectionString(s_server->connectionString("postgres"));
    admin.open();
    // A non-superuser role owns the database, and "create" runs as that role, so the tables belong
    // to it and not to the superuser.
    Command(admin).execute("create role teamowner login password 'owner'");
    Command(admin).execute("create database owned owner teamowner");
    const ToolRun created = runTool({"create", s_server->connectionString("owned"), "--user", "teamowner", "--password", "owner"});
    ASSERT_EQ(created.exitCode, 0) << show(created);
    // secure is run with the superuser's connection string.
    const ToolRun secured = runTool({"secure", s_server->connectionString("owned")});
    ASSERT_EQ(secured.exitCode, 0) << show(secured);
    Connection c;
    c.setConnectionString(s_server->connectionString("owned"));
    c.open();
    // No velmora function may be owned by any role other than the table owner.
    EXPECT_EQ(Command(c).selectValue("select count(*) from pg_proc where proname like 'velmora%' "
                                     "and proowner <> 'teamowner'::regrole").toInt(),
              0);
    // More than ten must exist, so the zero above cannot come from there being no functions at
    // all.
    EXPECT_GT(Command(c).selectValue("select count(*) from pg_proc where proname like 'velmora%'").toInt(), 10);
}

} // namespace
