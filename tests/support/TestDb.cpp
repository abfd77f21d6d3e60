/*
 * Creates and drops the per-test databases and the gtest fixtures built on them. TestDb either
 * makes a SQLite file in its own temporary folder or creates a uniquely named database on the
 * server given by VELMORA_TEST_PG. It then fills the database with the schema and, optionally, the
 * demo data, and its destructor drops the server database again. EngineTest builds a TestDb in
 * SetUp, and ConnectedTest opens its connection only once that has succeeded.
 */
#include "TestDb.h"

#include "DemoData.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QThread>

namespace {

// The process id plus a per-process counter keep names apart across parallel test binaries and
// within one; for example, velmora_t_4711_0 and then velmora_t_4711_1.
QString pgDatabaseName()
{
    static QAtomicInt counter;
    return QStringLiteral("velmora_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
}

// Uses a connection for one statement. Any DbError reaches the caller, and the destructor depends
// on that to retry the drop.
void runOn(const QString &connectionString, const QString &sql)
{
    Connection c;
    c.setConnectionString(connectionString);
    c.open();
    Command(c).execute(sql);
}

} // namespace

QString TestDb::pgAdminConnectionString()
{
    return qEnvironmentVariable("VELMORA_TEST_PG");
}

TestDb::TestDb(Engine engine, Content content) : m_engine(engine)
{
    if (engine == Engine::SQLite) {
        const QString path = m_dir.filePath(QStringLiteral("team.db"));
        Connection::createSQLiteFile(path);
        m_connectionString = QStringLiteral("Provider=SQLite;Data Source=") + path;
    } else {
        const QString admin = pgAdminConnectionString();
        if (admin.isEmpty()) {
            m_skipReason = QStringLiteral("PostgreSQL case skipped: VELMORA_TEST_PG is not set");
            return;
        }
        ConnectionString cs;
        QString why;
        // The admin string is parsed so that only its Database value changes; host, user and
        // password carry over to the test database.
        if (!ConnectionString::parse(admin, &cs, &why)) {
            m_skipReason = QStringLiteral("VELMORA_TEST_PG is malformed: ") + why;
            return;
        }
        m_pgDatabase = pgDatabaseName();
        runOn(admin, QStringLiteral("create database ") + m_pgDatabase);
        cs.setValue(QStringLiteral("Database"), m_pgDatabase);
        m_connectionString = cs.toString();
    }
    // Empty leaves the database without tables, for tests that create the tables themselves.
    if (content == Content::Empty)
        return;
    Connection c;
    c.setConnectionString(m_connectionString);
    c.open();
    Schema::create(c);
    if (content == Content::Demo)
        DemoData::fill(c);
}

TestDb::~TestDb()
{
    if (!m_pgDatabase.isEmpty()) {
        // A session of a member's own login that a test closed may still be
        // ending on the server, and only its own role may end it: asked
        // again for a few seconds.
        for (int attempt = 0;; ++attempt) {
            try {
                runOn(pgAdminConnectionString(), QStringLiteral("drop database if exists %1 with (force)").arg(m_pgDatabase));
                break;
            } catch (const DbError &e) {
                const bool busy = e.nativeCode() == QLatin1String("42501") || e.text().contains(QLatin1String("other users"));
                // Retries up to 26 times, 200 ms apart, which is about five seconds. Any other
                // error, or a failure on the last try, only produces a warning, so the destructor
                // never throws.
                if (busy && attempt < 25) {
                    QThread::msleep(200);
                    continue;
                }
                qWarning("could not drop %s: %s", qPrintable(m_pgDatabase), qPrintable(e.text()));
                break;
            }
        }
    }
}

void TestDb::exec(const QString &sql, const QVariantList &values) const
{
    Connection c;
    c.setConnectionString(m_connectionString);
    c.open();
    Command(c).execute(sql, values);
}

QVariant TestDb::value(const QString &sql, const QVariantList &values) const
{
    Connection c;
    c.setConnectionString(m_connectionString);
    c.open();
    return Command(c).selectValue(sql, values);
}

void EngineTest::SetUp()
{
    m_db = std::make_unique<TestDb>(GetParam(), content());
    VELMORA_REQUIRE_DB(*m_db);
}

void ConnectedTest::SetUp()
{
    EngineTest::SetUp();
    // A skip or failure raised inside EngineTest::SetUp only returns from that function, so this
    // checks again before using the connection string.
    if (IsSkipped() || HasFatalFailure())
        return;
    conn.setConnectionString(cs());
    conn.open();
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}
