/*
 * Runs the soffice program headless to convert a file, for tests that check how another program
 * reads what they write. missing() gives a skip reason when soffice is not on PATH. convert()
 * builds the command line, runs it with a timeout and judges success by whether the expected
 * output file appeared.
 */
#include "LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace LibreOffice {

namespace {

QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// A first start builds the profile; a loaded machine may take its time.
constexpr int kTimeoutMs = 180000;

} // namespace

QString missing()
{
    return soffice().isEmpty()
               ? QStringLiteral("LibreOffice is not installed (Debian packages libreoffice-writer-nogui, libreoffice-calc-nogui)")
               : QString();
}

QString convert(const QString &file, const QString &target, const QString &outDir, const QStringList &options,
                QString *error)
{
    // Records the reason when a sink was given, and returns the empty result every failure path
    // uses.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    const QString program = soffice();
    if (program.isEmpty())
        return fail(missing());
    // The profile is given as a file URL inside outDir, so each run uses its own profile folder.
    const QString profile = QUrl::fromLocalFile(QDir(outDir).filePath(QStringLiteral("lo-profile"))).toString();
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                          QStringLiteral("--norestore")};
    arguments << options << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outDir << file;

    // The suffix is the target before any ':', and the file's complete base name is kept:
    // "/w/report.v2.odt" with target "pdf:filter" expects "outDir/report.v2.pdf".
    const QString suffix = target.section(QLatin1Char(':'), 0, 0);
    const QString out = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + suffix);
    // A stale file from an earlier run is removed first, so its presence afterwards means this run
    // wrote it.
    QFile::remove(out);

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On timeout the process is killed and given 5 s to exit; its merged output goes into the
    // reason.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return fail(QStringLiteral("soffice did not finish within %1 s: %2")
                        .arg(kTimeoutMs / 1000)
                        .arg(QString::fromLocal8Bit(process.readAll())));
    }
    // soffice ends with 0 even when it wrote nothing; the file tells.
    if (!QFileInfo::exists(out))
        return fail(QStringLiteral("soffice wrote no %1 (exit code %2): %3")
                        .arg(out)
                        .arg(process.exitCode())
                        .arg(QString::fromLocal8Bit(process.readAll())));
    return out;
}

} // namespace LibreOffice
