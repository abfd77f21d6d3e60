#include "platform/XdgOpen.h"

#include "platform/WaitCursor.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

XdgOpen::XdgOpen(QString program, int waitMs) : m_program(std::move(program)), m_waitMs(waitMs) {}

std::optional<bool> XdgOpen::open(const QUrl &url) const
{
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty())
        return std::nullopt;
    WaitCursor wait;
    // Kept by the application, not by this call: the opened program may
    // outlive the wait below.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    // No pipes: a program writing to one nobody reads would stall or die.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    // Without a program for the type xdg-open ends at once (well within a
    // second) with a failure code; a desktop's opener ends as soon as the
    // program runs, while the plain xdg-open runs it in its place.
    if (process->waitForFinished(m_waitMs)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}
