#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Throwaway certificates made with the openssl program: an authority, a server
// certificate it signed for the given names (host names or IPv4 addresses), and
// a second authority that signed nothing here. When openssl is missing or
// fails, available() is false and skipReason() says why.
class TestCertificates
{
public:
    explicit TestCertificates(const QStringList &serverNames);

    bool available() const { return m_skipReason.isEmpty(); }
    const QString &skipReason() const { return m_skipReason; }

    QString rootCertificate() const { return m_dir.filePath(QStringLiteral("root.crt")); }
    QString serverCertificate() const { return m_dir.filePath(QStringLiteral("server.crt")); }
    QString serverKey() const { return m_dir.filePath(QStringLiteral("server.key")); }
    QString strangerRootCertificate() const { return m_dir.filePath(QStringLiteral("stranger.crt")); }

private:
    bool openssl(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_skipReason;
};
