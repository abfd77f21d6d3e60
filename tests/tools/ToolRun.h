/*
 * Runs the built command-line tool as a child process, feeds it standard input and collects its
 * exit code and both output streams for the tool tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The velmora-db program, run as the user would run it.
struct ToolRun
{
    // Stays -1 when the program could not start or did not exit normally, so such a run looks
    // neither like success nor like a usage error.
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString toolPath()
{
    // The tool is looked up in tools, one folder above the test binary's folder.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../tools/velmora-db"));
}

// `input` is what the program reads on standard input (a pipe, not a terminal).
inline ToolRun runTool(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                       const QByteArray &input = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(toolPath(), args);
    ToolRun r;
    if (!p.waitForStarted())
        return r;
    p.write(input);
    p.closeWriteChannel();
    // Waits without a time limit. Standard input is closed first, so a program reading it sees the
    // end of input instead of blocking.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

inline std::string show(const ToolRun &r) { return ("stdout:\n" + r.out + "\nstderr:\n" + r.err).toStdString(); }

#define REQUIRE_TOOL()                                                                                       \
    do {                                                                                                     \
        if (!QFileInfo(toolPath()).isExecutable())                                                           \
            GTEST_SKIP() << "velmora-db is not built next to the tests: " << toolPath().toStdString();       \
    } while (0)
