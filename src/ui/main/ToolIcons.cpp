/*
 * Makes the program's icons. themed returns the first of the given names the icon theme has. tile
 * paints a rounded, coloured square with a white glyph at four sizes. named tries the theme first,
 * falls back to the tile, and wraps either in FadedWhenDisabled, so a disabled button draws its
 * normal image at reduced opacity instead of the style's grey. appIcon is one fixed tile, and
 * tipWithShortcut adds a shortcut's platform text to a hint.
 */
#include "ui/main/ToolIcons.h"

#include "platform/IconTheme.h"

#include <QFont>
#include <QIconEngine>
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
    // Everything scales with the size: m is a sixteenth of it. At 16 pixels the margin and pen are
    // 1 and the corner radius 3; at 48 they are 3 and 9.
    const qreal m = size / 16.0;
    const QRectF r(m, m, size - 2 * m, size - 2 * m);
    p.setPen(QPen(colour.darker(140), m));
    p.setBrush(colour);
    p.drawRoundedRect(r, 3 * m, 3 * m);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Glyphs of two or more characters get a smaller font: at 32 pixels one letter is 19 pixels
    // high and two letters are 13.
    font.setPixelSize(int(size * (glyph.size() > 1 ? 0.42 : 0.62)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pixmap;
}

// A button's icon whose disabled look is unmistakable: the style's own grey
// leaves thick dark line icons looking enabled, so the normal image is drawn
// faint instead, as desktops do.
class FadedWhenDisabled : public QIconEngine
{
public:
    explicit FadedWhenDisabled(const QIcon &icon) : m_icon(icon) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is made at the device's pixel ratio so it stays sharp on high-density
        // screens; a painter without a device uses 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (mode != QIcon::Disabled)
            return m_icon.pixmap(size, scale, mode, state);
        // For Disabled, the Normal image is drawn at kDisabledOpacity onto a transparent pixmap of
        // the same size and ratio.
        const QPixmap normal = m_icon.pixmap(size, scale, QIcon::Normal, state);
        QPixmap faded(normal.size());
        faded.setDevicePixelRatio(normal.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(kDisabledOpacity);
        p.drawPixmap(0, 0, normal);
        return faded;
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // Disabled sizes are reported as the normal ones, because the disabled image is made from
        // those.
        return m_icon.availableSizes(mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }
    QString iconName() override { return m_icon.name(); }
    QString key() const override { return QStringLiteral("FadedWhenDisabled"); }
    QIconEngine *clone() const override { return new FadedWhenDisabled(m_icon); }

private:
    static constexpr qreal kDisabledOpacity = 0.35;
    QIcon m_icon;
};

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
    return QIcon(new FadedWhenDisabled(icon.isNull() ? tile(glyph, colour) : icon));
}

QIcon ToolIcons::tile(const QString &glyph, const QColor &colour)
{
    QIcon icon;
    // Four painted sizes; QIcon draws other requested sizes from the nearest of these.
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
