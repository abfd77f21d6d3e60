#pragma once

#include <QColor>
#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <QStringList>

// Icons for toolbars, trees and buttons. Named ones come from the desktop's
// icon theme by their freedesktop names (Breeze or Adwaita where the platform
// names no theme), then from the program's own small theme "velmora" (a Qt
// resource); a name neither knows falls back to a painted tile in one colour
// carrying a glyph, so a button never goes blank.
namespace ToolIcons {

// The first of `names` the theme has; otherwise the tile. Drawn faint when disabled.
QIcon named(const QStringList &names, const QString &glyph, const QColor &colour);
// The first of `names` the theme has; a null icon when none.
QIcon themed(const QStringList &names);

QIcon tile(const QString &glyph, const QColor &colour);
QIcon appIcon();

// A tool tip that names the shortcut: "Refresh the tree (Ctrl+R)".
QString tipWithShortcut(const QString &hint, const QKeySequence &shortcut);

} // namespace ToolIcons
