#include "ui/main/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void fitToScreen(QWidget *window)
{
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the first showing the frame is not known yet; allow for a usual one.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const int frameWidth = inner.isValid() && frame != inner ? frame.width() - inner.width() : 0;
    const int frameHeight = inner.isValid() && frame != inner ? frame.height() - inner.height() : 0;

    const QSize limit(area.width() - frameWidth, area.height() - frameHeight);
    const QSize size(qMin(window->width(), limit.width()), qMin(window->height(), limit.height()));
    if (size != window->size())
        window->resize(size.expandedTo(window->minimumSize().boundedTo(limit)));

    const int outerWidth = window->width() + frameWidth;
    const int outerHeight = window->height() + frameHeight;
    QPoint topLeft = window->pos();
    topLeft.setX(qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() + 1 - outerWidth)));
    topLeft.setY(qBound(area.top(), topLeft.y(), qMax(area.top(), area.bottom() + 1 - outerHeight)));
    if (topLeft != window->pos())
        window->move(topLeft);
}
