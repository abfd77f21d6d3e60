#pragma once

#include "db/Connection.h"
#include "db/ConnectionString.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

// A fresh database per test on each engine. SQLite: a file in a temporary
// folder. PostgreSQL: a new database on the server named by VELMORA_TEST_PG,
// dropped again afterwards; without that variable the case is skipped, unless
// VELMORA_REQUIRE_PG is set, when it fails.
class TestDb
{
public:
    enum class Content { Empty, Schema, Demo };

    explicit TestDb(Engine engine, Content content = Content::Schema);
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    bool available() const { return !m_connectionString.isEmpty(); }
    const QString &skipReason() const { return m_skipReason; }
    Engine engine() const { return m_engine; }
    const QString &connectionString() const { return m_connectionString; }
    QString folder() const { return m_dir.path(); }

    // Runs a statement outside the program's own connection.
    void exec(const QString &sql, const QVariantList &values = {}) const;
    QVariant value(const QString &sql, const QVariantList &values = {}) const;

    // A connection string for an engine with no database behind it.
    static QString pgAdminConnectionString();

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_connectionString;
    QString m_pgDatabase;
    QString m_skipReason;
};

// Base of tests that run once per engine: `db` is a fresh database with the schema.
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override { m_db.reset(); }
    virtual TestDb::Content content() const { return TestDb::Content::Schema; }
    TestDb &db() { return *m_db; }
    QString cs() const { return m_db->connectionString(); }
    Engine engine() const { return GetParam(); }

private:
    std::unique_ptr<TestDb> m_db;
};

// An engine test with a connection of the access layer open on the fresh database.
class ConnectedTest : public EngineTest
{
protected:
    void SetUp() override;
    Connection conn;
};

std::string engineName(const ::testing::TestParamInfo<Engine> &info);

// Skips (or fails, when PostgreSQL is required) a test whose engine is missing.
#define VELMORA_REQUIRE_DB(testDb)                                             \
    do {                                                                       \
        if (!(testDb).available()) {                                           \
            if (qEnvironmentVariableIsSet("VELMORA_REQUIRE_PG"))              \
                FAIL() << (testDb).skipReason().toStdString();                 \
            GTEST_SKIP() << (testDb).skipReason().toStdString();               \
        }                                                                      \
    } while (0)

#define VELMORA_INSTANTIATE_ENGINES(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), \
                             engineName)

// Prints the engine's text when a statement that should succeed fails.
#define EXPECT_NO_DB_ERROR(stmt)                                                          \
    try {                                                                                 \
        stmt;                                                                             \
    } catch (const DbError &e_) {                                                         \
        ADD_FAILURE() << #stmt << " failed: " << e_.text().toStdString();                 \
    }
