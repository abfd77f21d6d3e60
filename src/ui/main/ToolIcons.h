#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Small painted icons, so the program looks the same whatever icon theme the
// desktop has (or none): a rounded tile in one colour carrying a glyph.
namespace ToolIcons {
QIcon tile(const QString &glyph, const QColor &colour);
QIcon appIcon();
} // namespace ToolIcons
