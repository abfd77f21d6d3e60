#include "ui/main/ToolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>

// The fallback icons live in a static library; its resources need an explicit
// start, made outside any namespace as Qt's macro requires.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

QPixmap paintTile(int size, const QString &glyph, const QColor &colour)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 16.0;
    const QRectF r(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(colour.darker(140), m));
    p.setBrush(colour);
    p.drawRoundedRect(r, 3 * m, 3 * m);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(size * (glyph.size() > 1 ? 0.42 : 0.62)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pixmap;
}

bool themeInstalled(const QString &theme)
{
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(QDir(dir).filePath(theme + QStringLiteral("/index.theme"))))
            return true;
    return false;
}

} // namespace

void ToolIcons::useIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initIconResources();
    // The program's own few icons stand behind whichever theme is chosen.
    QStringList searchPaths = QIcon::themeSearchPaths();
    if (!searchPaths.contains(QStringLiteral(":/icons")))
        QIcon::setThemeSearchPaths(searchPaths << QStringLiteral(":/icons"));
    QIcon::setFallbackThemeName(QStringLiteral("velmora"));
    // Without a desktop (or with a bare one) Qt names no theme, or only the
    // generic one, which holds no action icons.
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor") && themeInstalled(current))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : {QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons")})
        if (!paths.contains(dir) && QFileInfo(dir).isDir())
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    for (const QString &theme : {QStringLiteral("breeze"), QStringLiteral("Adwaita"), QStringLiteral("velmora")})
        if (themeInstalled(theme)) {
            QIcon::setThemeName(theme);
            break;
        }
}

QIcon ToolIcons::themed(const QStringList &names)
{
    useIconTheme();
    for (const QString &name : names)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return QIcon();
}

QIcon ToolIcons::named(const QStringList &names, const QString &glyph, const QColor &colour)
{
    const QIcon icon = themed(names);
    return icon.isNull() ? tile(glyph, colour) : icon;
}

QIcon ToolIcons::tile(const QString &glyph, const QColor &colour)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(paintTile(size, glyph, colour));
    return icon;
}

QIcon ToolIcons::appIcon()
{
    return tile(QStringLiteral("V"), QColor(0x1f, 0x4e, 0x8c));
}

QString ToolIcons::tipWithShortcut(const QString &hint, const QKeySequence &shortcut)
{
    if (shortcut.isEmpty())
        return hint;
    return QStringLiteral("%1 (%2)").arg(hint, shortcut.toString(QKeySequence::NativeText));
}
