#pragma once

#include <QWidget>
#include <QtMath>

// Sizes are designed at 96 dpi; on a denser screen they grow by the same factor.
namespace DesignScale {

inline double factor(const QWidget *widget)
{
    return widget->logicalDpiX() / 96.0;
}

inline int px(const QWidget *widget, int designPixels)
{
    return qRound(designPixels * factor(widget));
}

} // namespace DesignScale
