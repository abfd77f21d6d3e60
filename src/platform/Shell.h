#pragma once

#include "platform/Seam.h"

#include <QUrl>

#include <functional>

// The desktop's "open": web and mailto addresses, files in their own program.
class Shell
{
public:
    virtual ~Shell() = default;
    // False when nothing took it, as a file whose type has no program.
    virtual bool openUrl(const QUrl &url) = 0;
    // A file in the program its type belongs to. The desktop may tell only
    // later that no program took it: then `noProgram` is called.
    virtual void openFile(const QUrl &url, std::function<void()> noProgram)
    {
        if (!openUrl(url) && noProgram)
            noProgram();
    }

    static Shell &instance();
    static void setInstance(Shell *shell); // not owned; nullptr restores the fallback
};

namespace detail {
class NoShell : public Shell
{
public:
    bool openUrl(const QUrl &) override { return false; }
};
using ShellSeam = Seam<Shell, NoShell>;
} // namespace detail

inline Shell &Shell::instance() { return detail::ShellSeam::get(); }
inline void Shell::setInstance(Shell *shell) { detail::ShellSeam::set(shell); }
