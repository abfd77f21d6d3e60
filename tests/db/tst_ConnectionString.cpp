/*
 * Checks, with no database, how ConnectionString reads a "key=value;" string and names its engine,
 * and how ParsedSql turns named ":Name" parameters into positional "?" marks. The parse table runs
 * as a value-parameterized test. Each row gives the expected provider and the value of one key,
 * and a good parse is written back with toString() and parsed again so both directions agree. The
 * engine table and the ParsedSql table are walked in plain loops.
 */
#include "db/Command.h"
#include "db/ConnectionString.h"

#include <gtest/gtest.h>

namespace {

// One row of the parse table. On rows where ok is false, provider, key and value are empty and
// never read, because the test returns before using them.
struct ParseCase
{
    const char *text;
    bool ok;
    const char *provider;
    const char *key;
    const char *value;
};

class ConnectionStringParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ConnectionStringParse, ReadsKeysWithoutRegardToCaseAndQuotedValues)
{
    const ParseCase &c = GetParam();
    ConnectionString cs;
    QString why;
    // parse() returns false and fills why on a malformed string; cs is read only when it succeeds.
    const bool ok = ConnectionString::parse(QString::fromUtf8(c.text), &cs, &why);
    ASSERT_EQ(ok, c.ok) << why.toStdString();
    if (!ok) {
        EXPECT_FALSE(why.isEmpty()) << "a malformed string must say what is wrong";
        return;
    }
    EXPECT_EQ(cs.provider(), QString::fromUtf8(c.provider));
    EXPECT_EQ(cs.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
    // What is written back reads back the same.
    ConnectionString again;
    ASSERT_TRUE(ConnectionString::parse(cs.toString(), &again, &why));
    EXPECT_EQ(again.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
}

// Good rows: keys ignore case and spaces around '=' and ';'; single or double quotes keep a ';'
// inside the value, and a doubled quote stands for one. Bad rows: a key with no '=', an unclosed
// quote, an empty key, a key given twice under different case, and text after a closing quote.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionStringParse,
    ::testing::Values(
        ParseCase{"Provider=SQLite;Data Source=/tmp/team.db", true, "SQLite", "data source", "/tmp/team.db"},
        ParseCase{"provider = PostgreSQL ; HOST=db.local;Port=5432;Database=team", true, "PostgreSQL", "Host", "db.local"},
        ParseCase{"Provider=SQLite;Data Source=\"/tmp/a;b.db\"", true, "SQLite", "Data Source", "/tmp/a;b.db"},
        ParseCase{"Provider=SQLite;Data Source='/tmp/it''s.db';", true, "SQLite", "Data Source", "/tmp/it's.db"},
        ParseCase{"Provider=PostgreSQL;Password=\"a\"\"b=c\"", true, "PostgreSQL", "password", "a\"b=c"},
        ParseCase{"Provider=SQLite;Data Source=/tmp/äöü team.db", true, "SQLite", "Data Source", "/tmp/äöü team.db"},
        ParseCase{"Provider=SQLite;Data Source", false, "", "", ""},
        ParseCase{"Provider=SQLite;Data Source=\"/tmp/x.db", false, "", "", ""},
        ParseCase{"Provider=SQLite;=x", false, "", "", ""},
        ParseCase{"Provider=SQLite;provider=PostgreSQL", false, "", "", ""},
        ParseCase{"Provider=SQLite;Data Source=\"a\" b", false, "", "", ""}));

TEST(ConnectionString, NamesTheEngineOfItsProvider)
{
    const struct
    {
        const char *text;
        Engine engine;
    } cases[] = {
        {"Provider=SQLite", Engine::SQLite},
        {"Provider=sqlite", Engine::SQLite},
        {"Provider=PostgreSQL;Host=x", Engine::PostgreSQL},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", Engine::None},
        {"Data Source=x", Engine::None},
    };
    // A provider the code does not know, or no provider at all, still parses but gives
    // Engine::None.
    for (const auto &c : cases) {
        ConnectionString cs;
        ASSERT_TRUE(ConnectionString::parse(QString::fromLatin1(c.text), &cs, nullptr)) << c.text;
        EXPECT_EQ(cs.engine(), c.engine) << c.text;
    }
}

TEST(ParsedSql, ParametersAreNumberedInOrderOfAppearanceWithRepeats)
{
    const struct
    {
        const char *sql;
        const char *positional;
        QStringList names;
    } cases[] = {
        {"select * from GROUPS where GRP_PROJECTID = :ProjectID", "select * from GROUPS where GRP_PROJECTID = ?",
         {"ProjectID"}},
        {"select max(GRP_ID) from GROUPS where GRP_PROJECTID = :ProjectID and GRP_NAME = :GrpName",
         "select max(GRP_ID) from GROUPS where GRP_PROJECTID = ? and GRP_NAME = ?", {"ProjectID", "GrpName"}},
        {"select :A, :B, :A", "select ?, ?, ?", {"A", "B", "A"}},
        {"update T set N=:NewName where ID=:ID", "update T set N=? where ID=?", {"NewName", "ID"}},
        // Literals, quoted names and casts are not parameters.
        {"select ':Not', \"a:b\", x::text from T where y=:Y", "select ':Not', \"a:b\", x::text from T where y=?", {"Y"}},
        {"select 'it''s :x' where a = :a", "select 'it''s :x' where a = ?", {"a"}},
        {"select 10:30", "select 10:30", {}},
    };
    // A ':' starts a parameter only outside string literals and quoted names. Neither the "::"
    // cast nor "10:30" counts, and a repeated name gets one "?" each time it appears.
    for (const auto &c : cases) {
        const ParsedSql p = ParsedSql::parse(QString::fromLatin1(c.sql));
        EXPECT_EQ(p.positional, QString::fromLatin1(c.positional)) << c.sql;
        EXPECT_EQ(p.parameters, c.names) << c.sql;
    }
}

} // namespace
