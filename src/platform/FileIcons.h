#pragma once

#include "platform/Seam.h"

#include <QPixmap>
#include <QString>

// File-type icons in two sets, small and large, where one index names the
// same type in both: a list can switch its icon size without new look-ups.
class FileIcons
{
public:
    virtual ~FileIcons() = default;
    // The index for a file name's type, judged by the name alone; the file
    // need not exist. Never negative.
    virtual int indexOf(const QString &fileName) = 0;
    // The icon at an index in the small or the large set; null for an unknown index.
    virtual QPixmap icon(int index, bool large) const = 0;
    static QSize size(bool large) { return large ? QSize(32, 32) : QSize(16, 16); }

    static FileIcons &instance();
    static void setInstance(FileIcons *icons); // not owned; nullptr restores the fallback
};

namespace detail {
class NoFileIcons : public FileIcons
{
public:
    int indexOf(const QString &) override { return 0; }
    QPixmap icon(int, bool) const override { return {}; }
};
using FileIconsSeam = Seam<FileIcons, NoFileIcons>;
} // namespace detail

inline FileIcons &FileIcons::instance() { return detail::FileIconsSeam::get(); }
inline void FileIcons::setInstance(FileIcons *icons) { detail::FileIconsSeam::set(icons); }
