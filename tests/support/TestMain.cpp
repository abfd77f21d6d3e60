#include <gtest/gtest.h>

#include "ScriptedKeyring.h"
#include "SettingsSandbox.h"

#include <QApplication>
#include <QTemporaryDir>

// One QApplication for the whole binary (offscreen); per-user settings go to a
// throwaway folder so a test never touches the developer's own, and passwords to a
// keyring in memory, never the developer's.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    const SettingsSandbox settings;
    ScriptedKeyring keyring;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
