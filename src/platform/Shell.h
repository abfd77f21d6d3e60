#pragma once

#include "platform/Seam.h"

#include <QUrl>

// The desktop's "open": web and mailto addresses, files in their own program.
class Shell
{
public:
    virtual ~Shell() = default;
    // False when nothing took it, as a file whose type has no program.
    virtual bool openUrl(const QUrl &url) = 0;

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
