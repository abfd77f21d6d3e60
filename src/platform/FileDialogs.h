/*
 * Routes the program's file-open and file-save prompts through one replaceable implementation:
 * callers ask instance() for whichever one setInstance installed, and with none installed the
 * fallback answers every request with an empty string, which callers read as cancelled.
 */
#pragma once

#include "platform/Seam.h"

#include <QString>

class QWidget;

// The system's file-open and file-save dialogs. An empty answer means cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString openFileName(QWidget *owner, const QString &caption, const QString &startPath,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *owner, const QString &caption, const QString &startPath,
                                 const QString &filter) = 0;

    static FileDialogs &instance();
    static void setInstance(FileDialogs *dialogs); // not owned; nullptr restores the fallback
};

namespace detail {
// An empty path sends any caller down its cancelled branch, so code run without a real dialog
// installed goes on without touching a file.
class CancelledFileDialogs : public FileDialogs
{
public:
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};
using FileDialogsSeam = Seam<FileDialogs, CancelledFileDialogs>;
} // namespace detail

inline FileDialogs &FileDialogs::instance() { return detail::FileDialogsSeam::get(); }
inline void FileDialogs::setInstance(FileDialogs *dialogs) { detail::FileDialogsSeam::set(dialogs); }
