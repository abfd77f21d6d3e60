#include "ScriptedMessages.h"
#include "SettingsSandbox.h"
#include "TestDb.h"

#include "data/MainDM.h"
#include "platform/WaitCursor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The data module in a program without windows, as the command-line tool runs
// it: its actions, and the failures they show, never reach for a mouse cursor.
TEST(HeadlessTest, TheDataModuleWorksAndFailsWithoutAGraphicalApplication)
{
    ASSERT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
    {
        const WaitCursor busy;
        const ArrowCursor arrow;
    }
    TestDb db(Engine::SQLite);
    ScriptedMessages messages;
    TdmMain dm;
    ASSERT_TRUE(dm.Connect(db.connectionString(), "ANNA", "")) << messages.texts().join("\n").toStdString();
    const int projectId = dm.CreateProject("P");
    EXPECT_NE(projectId, 0);
    EXPECT_NE(dm.CreateGroup(projectId, "G"), 0);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("\n").toStdString();
    EXPECT_EQ(dm.CreateGroup(projectId + 1000, "orphan"), 0);
    EXPECT_EQ(messages.shown.size(), 1);
}

// A core application only, unlike the other test programs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const SettingsSandbox settings;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
