#include "ui/main/ToolIcons.h"

#include "platform/IconTheme.h"

#include <QFont>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>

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

} // namespace

QIcon ToolIcons::themed(const QStringList &names)
{
    IconTheme::use();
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
