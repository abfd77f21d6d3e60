/*
 * Checks the about box through its widgets: the maker's label, the underlined web label with a
 * pointing cursor, and the icon. It also checks that Escape and OK close the box, and that the
 * splash mode shows without modality and without its OK button. The UiTest fixture records opened
 * addresses in shell.opened, so a click on the web label can be checked without a real shell.
 */
#include "UiFixture.h"

#include "ui/main/AboutForm.h"

#include <QLabel>

namespace {

class AboutFormTest : public UiTest
{
};

TEST_F(AboutFormTest, NamesTheMakerAndOpensItsWebAddress)
{
    TfrmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Velmora");
    EXPECT_EQ(about.Label1->text(), "Brantle Software");
    EXPECT_FALSE(about.Label2->text().isEmpty());
    EXPECT_EQ(about.laWeb->text(), "brantle.example");
    EXPECT_TRUE(about.laWeb->font().underline());
    EXPECT_EQ(about.laWeb->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(about.imgIcon->pixmap().isNull());
    QTest::mouseClick(about.laWeb, Qt::LeftButton);
    // The label shows the bare host, but the address that is opened carries the http scheme.
    EXPECT_EQ(shell.opened, QList<QUrl>({QUrl("http://brantle.example")}));
}

TEST_F(AboutFormTest, EscapeAndOkCloseTheBox)
{
    {
        TfrmAbout about;
        about.show();
        QTest::keyClick(&about, Qt::Key_Escape);
        EXPECT_FALSE(about.isVisible());
    }
    {
        TfrmAbout about;
        about.show();
        about.btnOk->setFocus();
        // The key goes to the focused button, not the dialog, so this case passes only if Escape
        // still reaches the box through its child.
        QTest::keyClick(about.btnOk, Qt::Key_Escape);
        EXPECT_FALSE(about.isVisible()) << "the box sees Escape even when its button has the focus";
    }
    {
        TfrmAbout about;
        about.show();
        QTest::mouseClick(about.btnOk, Qt::LeftButton);
        EXPECT_FALSE(about.isVisible());
        // Only OK is checked for an Accepted result; the Escape cases check only that the box is
        // hidden.
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
}

TEST_F(AboutFormTest, TheSplashHasNoOkButtonAndDoesNotWait)
{
    TfrmAbout splash;
    // A modal exec would block here; the splash must show and return at once.
    splash.showAsSplash();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.isModal());
    EXPECT_FALSE(splash.btnOk->isVisible());
}

} // namespace
