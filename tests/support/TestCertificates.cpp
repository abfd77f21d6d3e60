/*
 * Builds a throwaway certificate set by running the openssl program several times in a temporary
 * folder. It makes two self-signed authorities, then a server key and signing request, and signs
 * that request with the first authority using an extension file that lists the given names. Each
 * step runs only if the one before succeeded. The first failure stops the chain and leaves its
 * reason in m_skipReason, which is all that available() checks.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Every key is a fresh P-256 elliptic-curve key, written without a passphrase (-nodes) so it can
// be read without a prompt.
const QStringList kNewKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// Arguments for a self-signed certificate valid for two days; its critical extensions mark it as
// an authority whose key may sign certificates and revocation lists.
QStringList authority(const QString &name, const QString &key, const QString &certificate)
{
    return QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kNewKey
        + QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                      QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
}

} // namespace

TestCertificates::TestCertificates(const QStringList &serverNames)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        m_skipReason = QStringLiteral("no openssl program to make certificates with (package openssl)");
        return;
    }
    if (!m_dir.isValid() || serverNames.isEmpty()) {
        m_skipReason = QStringLiteral("no folder for the test's certificates");
        return;
    }
    QStringList alternatives;
    static const QRegularExpression ipv4(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    for (const QString &name : serverNames)
        alternatives << (ipv4.match(name).hasMatch() ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name;
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_skipReason = QStringLiteral("the certificate's extensions cannot be written");
        return;
    }
    // These extensions are applied by the signing step; CA:FALSE and serverAuth restrict the
    // result to a server certificate.
    extensions.write(QStringLiteral("subjectAltName = %1\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n")
                         .arg(alternatives.join(QLatin1Char(',')))
                         .toUtf8());
    extensions.close();
    const QString request = m_dir.filePath(QStringLiteral("server.csr"));
    // The && chain stops at the first failing call, so m_skipReason names the step that broke. The
    // stranger authority is made but signs nothing.
    openssl(authority(QStringLiteral("Velmora test authority"), m_dir.filePath(QStringLiteral("root.key")), rootCertificate()))
        && openssl(authority(QStringLiteral("Velmora stranger"), m_dir.filePath(QStringLiteral("stranger.key")),
                             strangerRootCertificate()))
        && openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + kNewKey
                   + QStringList{QStringLiteral("-keyout"), serverKey(), QStringLiteral("-out"), request, QStringLiteral("-subj"),
                                 QStringLiteral("/CN=") + serverNames.first()})
        && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
                    rootCertificate(), QStringLiteral("-CAkey"), m_dir.filePath(QStringLiteral("root.key")),
                    QStringLiteral("-set_serial"), QStringLiteral("1"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), extensions.fileName(), QStringLiteral("-out"), serverCertificate()});
}

bool TestCertificates::openssl(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    // Waits at most one minute. A timeout, a crash or a non-zero exit all count as failure, and
    // the merged output becomes part of the reason.
    const bool finished = p.waitForFinished(60000);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    m_skipReason = QStringLiteral("openssl %1 failed: %2").arg(arguments.first(), QString::fromLocal8Bit(p.readAll()));
    return false;
}
