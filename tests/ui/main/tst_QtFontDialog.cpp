/*
 * Checks that the Qt font dialog, confirmed with no change, gives back the family, weight, italic
 * flag, point size and colour it was given. acceptWhenShown keeps looking for the dialog and
 * accepts it, so the modal choose call returns.
 */
#include "platform/QtFontDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Confirms the font dialog as soon as it shows, changing nothing.
void acceptWhenShown()
{
    // Each zero-delay tick looks once for a visible top-level QDialog named dlgFont. If none is up
    // yet, the tick queues another one, which runs inside the dialog's modal loop.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->objectName() == "dlgFont" && dialog->isVisible()) {
                dialog->accept();
                return;
            }
        acceptWhenShown();
    });
}

TEST(QtFontDialog, ConfirmingUnchangedKeepsStyleSizeAndColour)
{
    // A regular, a bold and an italic face of one family, plus a second family, each at 13 points.
    for (const auto &[family, weight, italic] : {std::tuple{"DejaVu Sans", QFont::Normal, false},
                                                 std::tuple{"DejaVu Sans", QFont::Bold, false},
                                                 std::tuple{"DejaVu Sans", QFont::Normal, true},
                                                 std::tuple{"DejaVu Serif", QFont::Normal, false}}) {
        QFont font(family, 13, weight, italic);
        QColor color(Qt::blue);
        // The timer is armed before choose, because choose blocks until the dialog is closed.
        acceptWhenShown();
        ASSERT_TRUE(QtFontDialog().choose(nullptr, font, color));
        EXPECT_EQ(font.family(), family);
        EXPECT_EQ(font.weight(), weight) << family;
        EXPECT_EQ(font.italic(), italic) << family << " " << weight;
        EXPECT_EQ(font.pointSize(), 13);
        EXPECT_EQ(color, QColor(Qt::blue));
    }
}

} // namespace
