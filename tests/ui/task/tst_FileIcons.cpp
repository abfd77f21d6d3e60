/*
 * Checks the Qt icon provider on names alone: none of the files exist, one index is shared by each
 * extension whatever its case or folder, and names without an extension or with an empty name
 * still get a valid index. Each index yields a non-null small icon and a wider large one.
 */
#include "platform/QtFileIcons.h"

#include <gtest/gtest.h>

namespace {

TEST(FileIcons, OneIndexPerTypeByNameAlone)
{
    QtFileIcons icons;
    // None of these files exists.
    const int text = icons.indexOf("/nowhere/notes.txt");
    EXPECT_EQ(icons.indexOf("other.txt"), text);
    EXPECT_EQ(icons.indexOf("SHOUTING.TXT"), text);
    const int pdf = icons.indexOf("report.pdf");
    const int image = icons.indexOf("photo.png");
    EXPECT_NE(pdf, text);
    EXPECT_NE(image, pdf);
    EXPECT_EQ(icons.indexOf("again.pdf"), pdf);
    EXPECT_GE(icons.indexOf("no-extension"), 0);
    EXPECT_GE(icons.indexOf(""), 0);
}

TEST(FileIcons, EveryIndexHasASmallAndALargeIcon)
{
    QtFileIcons icons;
    for (const char *name : {"a.txt", "b.pdf", "c.png", "d.zip", "e.unknown-type", "f"}) {
        const int index = icons.indexOf(name);
        EXPECT_FALSE(icons.icon(index, false).isNull()) << name;
        EXPECT_FALSE(icons.icon(index, true).isNull()) << name;
        EXPECT_LE(icons.icon(index, false).width(), FileIcons::size(false).width()) << name;
        EXPECT_GT(icons.icon(index, true).width(), icons.icon(index, false).width()) << name;
    }
    // Indexes out of range, past the end or negative, give null pixmaps instead of failing.
    EXPECT_TRUE(icons.icon(999, true).isNull());
    EXPECT_TRUE(icons.icon(-1, false).isNull());
}

} // namespace
