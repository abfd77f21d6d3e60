/*
 * Checks the help in two ways. First, each help context maps to a qrc:/help page, the page exists
 * in the resources, and any anchor the URL names is present. Second, QtHelp shows a single
 * top-level window named frmHelp and turns its browser to the right page on each call. The dialog
 * cases run their checks from a zero-delay timer, because exec blocks until the dialog closes. In
 * those cases the help must stay usable and close on Escape while the modal dialog runs, outlive
 * the dialog, and open within the screen's free area.
 */
#include "UiFixture.h"

#include "platform/QtHelp.h"

#include <QApplication>
#include <QFile>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Looks among top-level widgets for a visible help window; returns nullptr when it is closed or
// hidden.
QWidget *helpWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmHelp" && w->isVisible())
            return w;
    return nullptr;
}

TEST(HelpPages, EveryContextOfTheseWindowsHasItsPage)
{
    const struct
    {
        int context;
        const char *page;
    } cases[] = {{10, "main.html"}, {50, "settings.html"}, {60, "login.html"}, {70, "tree.html"}, {85, "filter.html"},
                 {130, "main.html#timesheet"}, {999, "index.html"}};
    for (const auto &c : cases) {
        const QUrl url = QtHelp::pageFor(c.context);
        EXPECT_EQ(url.toString(), QString("qrc:/help/") + c.page) << c.context;
        // The URL path starts with /help, so a leading colon makes the resource path, for example
        // :/help/filter.html.
        QFile page(":" + url.path());
        EXPECT_TRUE(page.exists()) << c.page;
        // A fragment must match a name attribute in the page, for example name="timesheet" in
        // main.html.
        if (url.hasFragment()) {
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            EXPECT_TRUE(page.readAll().contains(QString("name=\"%1\"").arg(url.fragment()).toUtf8())) << c.page;
        }
    }
}

TEST(HelpWindow, OpensOnceAndTurnsToThePageOfEachContext)
{
    QtHelp qtHelp;
    qtHelp.show(70);
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmHelp" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    auto *browser = window->findChild<QTextBrowser *>("txtHelp");
    EXPECT_EQ(browser->source(), QUrl("qrc:/help/tree.html"));
    EXPECT_TRUE(browser->toPlainText().contains("The project tree"));
    // A second show reuses the window and only turns its page.
    qtHelp.show(60);
    EXPECT_EQ(browser->source(), QUrl("qrc:/help/login.html"));
    int windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows += w->objectName() == "frmHelp" && w->isVisible();
    // Exactly one visible help window, however many contexts were shown.
    EXPECT_EQ(windows, 1);
    window->close();
}

TEST(HelpWindow, WorksWhileAModalDialogIsOpenAndEscClosesIt)
{
    QtHelp qtHelp;
    QDialog dialog;
    dialog.resize(200, 100);
    bool checked = false;
    // With zero delay, the checks run inside dialog.exec's event loop, while the dialog is modal.
    QTimer::singleShot(0, &dialog, [&] {
        qtHelp.show(60);
        QWidget *window = helpWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto *browser = window->findChild<QTextBrowser *>("txtHelp");
        EXPECT_EQ(browser->source(), QUrl("qrc:/help/login.html"));
        // Clicks reach the window only when the dialog does not block it.
        QTest::mouseClick(window->findChild<QPushButton *>("btnContents"), Qt::LeftButton);
        EXPECT_EQ(browser->source(), QUrl("qrc:/help/index.html")) << "Contents";
        QTest::mouseClick(window->findChild<QPushButton *>("btnBack"), Qt::LeftButton);
        EXPECT_EQ(browser->source(), QUrl("qrc:/help/login.html")) << "Back";
        // Escape is sent only once the help is active, so it lands there and not on the dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(browser, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << "Esc closes the help";
        checked = true;
        // Rejecting ends exec so that the test can go on.
        dialog.reject();
    });
    dialog.exec();
    // An ASSERT that fails inside the lambda returns before this flag is set, so this catches it.
    EXPECT_TRUE(checked);

    // Opened from a dialog, the help outlives it.
    QTimer::singleShot(0, &dialog, [&] {
        qtHelp.show(50);
        dialog.accept();
    });
    dialog.exec();
    QWidget *window = helpWindow();
    ASSERT_NE(window, nullptr) << "still open after the dialog closed";
    // With no parent widget, the help is not closed or deleted along with the dialog.
    EXPECT_EQ(window->parentWidget(), nullptr);
    window->close();
}

TEST(HelpWindow, OpenedFirstFromADialogItLiesOnTheScreenTitleBarIncluded)
{
    QtHelp qtHelp;
    QDialog dialog;
    dialog.resize(300, 200);
    // The dialog is placed away from the screen's corner, so a help window placed near it can be
    // told apart from one pushed to a corner.
    dialog.move(500, 300);
    QRect frame, area;
    QTimer::singleShot(0, &dialog, [&] {
        qtHelp.show(50);
        QWidget *window = helpWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        frame = window->frameGeometry();
        area = window->screen()->availableGeometry();
        window->close();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // A window pushed up to the top edge would fail this, as would one whose title bar lies off
    // the screen.
    EXPECT_GT(frame.top(), area.top()) << "over the dialog, not in a corner";
}

} // namespace
