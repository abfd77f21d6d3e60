#include "platform/XdgOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// xdg-open's answers, played by small scripts: the exit code it ends with
// (3 and 4 when no program takes the file), or still running because it
// runs the program in its own place.
TEST(XdgOpen, TellsWhetherAProgramTookTheFile)
{
    QTemporaryDir dir;
    const QString argument = dir.filePath("argument");
    const auto opener = [&](const QString &name, const QString &body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n%2\n").arg(argument, body).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const struct
    {
        const char *body;
        bool opened;
    } cases[] = {
        {"exit 0", true},         // a desktop's opener handed the file on
        {"exit 3", false},        // "no method available for opening"
        {"exit 4", false},        // the desktop's opener found no program
        {"kill -9 $$", false},    // crashed
        {"exec sleep 30", true},  // the program runs in its place
    };
    const QString file = dir.filePath("drawing with blanks.qqzz");
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        QFile::remove(argument);
        bool told = false;
        ASSERT_TRUE(XdgOpen(opener(QString::number(++n), c.body)).open(QUrl::fromLocalFile(file), [&] { told = true; }));
        // It answers later, never by waiting: the plain xdg-open runs the program in its place.
        EXPECT_FALSE(told);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argument), 5000);
        if (c.opened)
            QTest::qWait(300);
        else
            QTRY_VERIFY_WITH_TIMEOUT(told, 5000);
        EXPECT_EQ(told, !c.opened);
        QFile written(argument);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(), file) << "handed the path, not a URL";
    }
    // The one left running goes with the application, not with the call; the
    // ended ones are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QProcess *> running = QCoreApplication::instance()->findChildren<QProcess *>();
    EXPECT_EQ(running.size(), 1);
    for (QProcess *p : running) {
        p->disconnect(); // its answer would reach a case that has ended
        delete p;
    }

    EXPECT_FALSE(XdgOpen(dir.filePath("no-such-opener")).open(QUrl::fromLocalFile(file), [] {}))
        << "without xdg-open Qt's own opening is left to try";
}

} // namespace
