/*
 * Fits a top-level window onto the available area of one screen. The screen is the one under the
 * window's centre, else the window's own screen, else the primary one. The frame margins are
 * measured, the window is shrunk so that its inside plus its frame fits, and then the frame's
 * top-left corner is clamped into the area. While the window has no frame yet, it borrows the
 * margins of the window it was opened from, and positions are shifted by those margins between
 * frame and inside.
 */
#include "ui/main/ScreenFit.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

void fitToScreen(QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the window is left as it is.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the first showing the frame is not known yet: the frame of the
    // window it is opened from is a fair guess, and move() then places the
    // inside of the window, not its frame.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The frame only counts once geometry and frameGeometry differ; before the first showing they
    // are the same.
    const bool framed = inner.isValid() && frame != inner;
    QMargins margins;
    const auto marginsOf = [](const QWidget *w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    if (framed)
        margins = marginsOf(window);
    else if (const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
             owner && owner->frameGeometry() != owner->geometry())
        margins = marginsOf(owner);
    const int frameWidth = margins.left() + margins.right();
    const int frameHeight = margins.top() + margins.bottom();

    const QSize limit(area.width() - frameWidth, area.height() - frameHeight);
    const QSize size(qMin(window->width(), limit.width()), qMin(window->height(), limit.height()));
    // The minimum size is honoured only up to the limit. For example, an area of 1000×700 with
    // margins of 8+8 across and 30+8 down gives a limit of 984×662, so a 1200×800 window is
    // resized to 984×662.
    if (size != window->size())
        window->resize(size.expandedTo(window->minimumSize().boundedTo(limit)));

    const int outerWidth = window->width() + frameWidth;
    const int outerHeight = window->height() + frameHeight;
    // A framed window's pos() is already its frame's corner. An unframed window's pos() is its
    // inside, so the borrowed top-left margin is taken off before clamping and added back
    // afterwards.
    const QPoint shift = framed ? QPoint() : QPoint(margins.left(), margins.top());
    QPoint topLeft = window->pos() - shift;
    // qMax keeps the upper bound at or above area.left(), so a window wider than the area is
    // aligned to the left edge. For example, with left 0, right 1919 and an outer width of 1000, x
    // is bounded to 0..920.
    topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() + 1 - outerWidth)));
    topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() + 1 - outerHeight)));
    topLeft += shift;
    if (topLeft != window->pos())
        window->move(topLeft);
}
