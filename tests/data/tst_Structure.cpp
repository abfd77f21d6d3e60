#include "DataFixture.h"

namespace {

class StructureTest : public DataTest
{
};

TEST_P(StructureTest, OpenProjectsListsEveryProjectAndForgetsTheSelection)
{
    const int a = project("ALPHA");
    const int b = project("BETA");
    Dataset *projects = dm.OpenProjects();
    ASSERT_EQ(projects, dm.Projects);
    EXPECT_EQ(dm.ProjectID(), 0);
    EXPECT_EQ(projects->recordCount(), 2) << "projects made since connecting appear";
    EXPECT_EQ(projects->recNo(), 0);
    EXPECT_TRUE(projects->locate("PRJ_ID", a));
    EXPECT_EQ(projects->fieldByName("PRJ_NAME")->asString(), "ALPHA");
    EXPECT_TRUE(projects->locate("PRJ_ID", b));
    EXPECT_TRUE(projects->fieldByName("PRJ_ID")->readOnly);
    EXPECT_TRUE(messages.shown.isEmpty());
}

VELMORA_INSTANTIATE_ENGINES(StructureTest);

} // namespace
