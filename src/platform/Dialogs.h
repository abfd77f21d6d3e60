#pragma once

#include "platform/Seam.h"

#include <QDialog>

// Runs the program's own modal dialogs (login, settings, About...). Tests
// install a script that fills the dialog's controls and answers for the user.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual int exec(QDialog &dialog) = 0; // QDialog::Accepted or Rejected

    static Dialogs &instance();
    static void setInstance(Dialogs *dialogs); // not owned; nullptr restores the modal one

    class Modal;
};

class Dialogs::Modal : public Dialogs
{
public:
    int exec(QDialog &dialog) override { return dialog.exec(); }
};

namespace detail {
using DialogsSeam = Seam<Dialogs, Dialogs::Modal>;
}

inline Dialogs &Dialogs::instance() { return detail::DialogsSeam::get(); }
inline void Dialogs::setInstance(Dialogs *dialogs) { detail::DialogsSeam::set(dialogs); }
