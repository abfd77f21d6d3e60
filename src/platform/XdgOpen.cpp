#include "platform/XdgOpen.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

XdgOpen::XdgOpen(QString program) : m_program(std::move(program)) {}

bool XdgOpen::open(const QUrl &url, std::function<void()> noProgram) const
{
    const QString program = QStandardPaths::findExecutable(m_program);
    if (program.isEmpty())
        return false;
    // Kept by the application: the opened program may outlive the caller.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    // No pipes: a program writing to one nobody reads would stall or die.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Without a program for the type xdg-open ends within a second with a
    // failure code (3 or 4); a desktop's opener ends with 0 once the program
    // runs, the plain xdg-open when the program closes.
    QObject::connect(process, &QProcess::finished, process,
                     [process, noProgram](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // Ended with the application, not by xdg-open's own answer.
                         if (QCoreApplication::closingDown())
                             return;
                         if ((status != QProcess::NormalExit || code != 0) && noProgram)
                             noProgram();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, noProgram](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash also ends in finished
        process->deleteLater();
        if (noProgram)
            noProgram();
    });
    process->start();
    return true;
}
