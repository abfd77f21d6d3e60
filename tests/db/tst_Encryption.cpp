/*
 * Checks how a PostgreSQL connection follows the connection string's SSL Mode and SSL Root Cert
 * against two private servers. The suite makes the certificates once and, only if that worked,
 * both servers; TearDownTestSuite deletes them. SetUp skips each test when the run is SQLite only
 * or something could not be set up; when VELMORA_REQUIRE_PG is set, a missing resource fails the
 * test instead. Each case edits a parsed copy of a server's connection string, opens it, then
 * either asks pg_stat_ssl whether the session is encrypted or checks the two paragraphs of the
 * refusal text.
 */
#include "PrivateServer.h"
#include "TestCertificates.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Connections to a server of the test's own whose certificate names only
// "localhost", and to one that offers no SSL at all.
class EncryptionTest : public ::testing::Test
{
protected:
    // SQLite only means VELMORA_TEST_PG is set but empty; unset does not count.
    static bool sqliteOnly() { return qEnvironmentVariableIsSet("VELMORA_TEST_PG") && qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"); }
    static void SetUpTestSuite()
    {
        if (sqliteOnly())
            return;
        s_certificates = new TestCertificates({QStringLiteral("localhost")});
        // When the certificates cannot be made, the servers stay null, and SetUp's skip reason
        // then comes from the certificates.
        if (s_certificates->available()) {
            s_sslServer = new PrivateServer({s_certificates->serverCertificate(), s_certificates->serverKey()});
            s_plainServer = new PrivateServer;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_sslServer;
        delete s_plainServer;
        delete s_certificates;
        s_sslServer = s_plainServer = nullptr;
        s_certificates = nullptr;
    }

    void SetUp() override
    {
        if (sqliteOnly())
            GTEST_SKIP() << "the run is on SQLite only";
        QString why = s_certificates->skipReason();
        // why.isEmpty() is tested first, so a null server, left when certificates were
        // unavailable, is never dereferenced.
        for (PrivateServer *server : {s_sslServer, s_plainServer})
            if (why.isEmpty() && !server->available())
                why = server->skipReason();
        if (!why.isEmpty()) {
            if (qEnvironmentVariableIsSet("VELMORA_REQUIRE_PG"))
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }

    static TestCertificates *s_certificates;
    static PrivateServer *s_sslServer;
    static PrivateServer *s_plainServer;
};

TestCertificates *EncryptionTest::s_certificates = nullptr;
PrivateServer *EncryptionTest::s_sslServer = nullptr;
PrivateServer *EncryptionTest::s_plainServer = nullptr;

// Picks which file, if any, the case sets as SSL Root Cert.
enum class Root { None, Signer, Stranger, Missing, SignerUnderAQuotedPath };

TEST_F(EncryptionTest, TheServerIsTrustedOnlyAsFarAsTheSslModeAsksAndARefusalSaysWhyInPlainWords)
{
    QTemporaryDir dir;
    // Copies the root certificate under a name with an apostrophe and spaces, so the value must be
    // quoted when the string is written back.
    const QString quotedFolder = dir.filePath("the team's certificates");
    ASSERT_TRUE(QDir().mkpath(quotedFolder));
    ASSERT_TRUE(QFile::copy(s_certificates->rootCertificate(), quotedFolder + "/root ca.crt"));

    const struct
    {
        const char *what;
        bool sslServer;
        const char *host;
        const char *mode; // nullptr: the string names none
        Root root;
        const char *refusal; // nullptr: the connection opens
        bool encrypted;
    } cases[] = {
        {"the host name the certificate names", true, "localhost", "verify-full", Root::Signer, nullptr, true},
        {"a root certificate under a path with spaces and quotes", true, "localhost", "verify-full",
         Root::SignerUnderAQuotedPath, nullptr, true},
        {"an address the certificate does not name", true, "127.0.0.1", "verify-full", Root::Signer,
         "is made out to another host name", false},
        {"verify-ca checks the signer, not the name", true, "127.0.0.1", "verify-ca", Root::Signer, nullptr, true},
        {"a certificate another authority signed", true, "localhost", "verify-full", Root::Stranger,
         "could not be verified with the root certificate", false},
        {"a root certificate file that is not there", true, "localhost", "verify-full", Root::Missing,
         "root certificate file that checks the database server", false},
        {"require encrypts without checking", true, "127.0.0.1", "require", Root::None, nullptr, true},
        {"disable", true, "localhost", "disable", Root::None, nullptr, false},
        {"no mode: libpq's prefer", true, "localhost", nullptr, Root::None, nullptr, true},
        {"require on a server without SSL", false, "127.0.0.1", "require", Root::None,
         "does not offer encrypted connections", false},
        {"no mode on a server without SSL", false, "127.0.0.1", nullptr, Root::None, nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ConnectionString cs;
        // Starts from the chosen server's string for database "postgres", then overrides Host, and
        // when the case gives them, SSL Mode and SSL Root Cert.
        ASSERT_TRUE(ConnectionString::parse((c.sslServer ? s_sslServer : s_plainServer)->connectionString("postgres"), &cs, nullptr));
        cs.setValue("Host", c.host);
        if (c.mode)
            cs.setValue("SSL Mode", c.mode);
        switch (c.root) {
        case Root::None: break;
        case Root::Signer: cs.setValue("SSL Root Cert", s_certificates->rootCertificate()); break;
        case Root::Stranger: cs.setValue("SSL Root Cert", s_certificates->strangerRootCertificate()); break;
        case Root::Missing: cs.setValue("SSL Root Cert", dir.filePath("missing.crt")); break;
        case Root::SignerUnderAQuotedPath: cs.setValue("SSL Root Cert", quotedFolder + "/root ca.crt"); break;
        }
        Connection conn;
        conn.setConnectionString(cs.toString());
        try {
            conn.open();
            EXPECT_EQ(c.refusal, nullptr) << "opened: " << cs.toString().toStdString();
            // pg_stat_ssl shows whether this session's own server process is encrypted, so
            // "prefer" and "disable" can be told apart.
            EXPECT_EQ(Command(conn).selectValue("select ssl from pg_stat_ssl where pid = pg_backend_pid()").toBool(), c.encrypted);
        } catch (const DbError &e) {
            ASSERT_NE(c.refusal, nullptr) << e.text().toStdString();
            // Plain words first, libpq's own text below them for the administrator.
            EXPECT_TRUE(e.text().section("\n\n", 0, 0).contains(QString::fromLatin1(c.refusal))) << e.text().toStdString();
            // The text after the first blank line must mention "certificate" when the SSL server
            // refused, or "SSL" when the server offered none.
            EXPECT_TRUE(e.text().section("\n\n", 1).contains(c.sslServer ? "certificate" : "SSL")) << e.text().toStdString();
        }
    }
}

} // namespace
