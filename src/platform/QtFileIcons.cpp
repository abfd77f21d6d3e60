/*
 * Gives each MIME type one index into two parallel pixmap lists, small and large, which grow
 * together on the type's first look-up and are cached by type name, so later names of the same
 * type reuse the index.
 */
#include "platform/QtFileIcons.h"

#include "platform/IconTheme.h"

#include <QFileIconProvider>
#include <QIcon>

QtFileIcons::QtFileIcons()
{
    IconTheme::use();
}

int QtFileIcons::indexOf(const QString &fileName)
{
    // Matching by extension only means the file need not exist; a.txt and b.txt share one index.
    const QMimeType type = m_mime.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const auto known = m_indexOfType.constFind(type.name());
    if (known != m_indexOfType.constEnd())
        return *known;

    // Icons are tried by the type's icon name, then its generic name, then the style's plain file
    // icon.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QFileIconProvider().icon(QFileIconProvider::File);
    const int index = int(m_small.size());
    m_small << icon.pixmap(size(false));
    m_large << icon.pixmap(size(true));
    m_indexOfType.insert(type.name(), index);
    return index;
}

QPixmap QtFileIcons::icon(int index, bool large) const
{
    const QList<QPixmap> &set = large ? m_large : m_small;
    return index >= 0 && index < set.size() ? set.at(index) : QPixmap();
}
