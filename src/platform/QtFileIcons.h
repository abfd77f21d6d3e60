#pragma once

#include "platform/FileIcons.h"

#include <QHash>
#include <QList>
#include <QMimeDatabase>

// File-type icons from the MIME database and the desktop's icon theme
// (Adwaita when the desktop names none), the style's file icon otherwise.
class QtFileIcons : public FileIcons
{
public:
    QtFileIcons();
    int indexOf(const QString &fileName) override;
    QPixmap icon(int index, bool large) const override;

private:
    QMimeDatabase m_mime;
    QHash<QString, int> m_indexOfType;
    QList<QPixmap> m_small;
    QList<QPixmap> m_large;
};
