#pragma once

#include "platform/Seam.h"

// The help pages, opened at a numbered context.
class Help
{
public:
    // Contexts of the windows and controls; other windows add theirs.
    enum Context {
        MainWindow = 10,
        Settings = 50,
        Login = 60,
        Tree = 70,
        NameDialog = 70,
        Filter = 85,
        TaskDetails = 100,
        TimesheetGrid = 130,
        Types = 80,
        Members = 90,
        Assignments = 110,
        QuickApprove = 120,
    };

    virtual ~Help() = default;
    virtual void show(int context) = 0;

    static Help &instance();
    static void setInstance(Help *help); // not owned; nullptr restores the fallback
};

namespace detail {
class NoHelp : public Help
{
public:
    void show(int) override {}
};
using HelpSeam = Seam<Help, NoHelp>;
} // namespace detail

inline Help &Help::instance() { return detail::HelpSeam::get(); }
inline void Help::setInstance(Help *help) { detail::HelpSeam::set(help); }
