#include "platform/IconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>

// The fallback icons live in a static library; its resources need an explicit
// start, made outside any namespace as Qt's macro requires.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

bool themeInstalled(const QString &theme)
{
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(QDir(dir).filePath(theme + QStringLiteral("/index.theme"))))
            return true;
    return false;
}

} // namespace

namespace IconTheme {

void use()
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
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor") && themeInstalled(current))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : {QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons")})
        if (!paths.contains(dir) && QFileInfo(dir).isDir())
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    for (const QString &theme : {QStringLiteral("Adwaita"), QStringLiteral("breeze"), QStringLiteral("velmora")})
        if (themeInstalled(theme)) {
            QIcon::setThemeName(theme);
            break;
        }
}

} // namespace IconTheme
