#pragma once

#include "platform/Seam.h"

#include <QColor>
#include <QFont>

class QWidget;

// The system's font dialog: name, size, style, effects and colour. Answers
// whether the user confirmed; the font and colour are changed only then.
class FontDialog
{
public:
    virtual ~FontDialog() = default;
    virtual bool choose(QWidget *owner, QFont &font, QColor &color) = 0;

    static FontDialog &instance();
    static void setInstance(FontDialog *dialog); // not owned; nullptr restores the fallback
};

namespace detail {
class CancelledFontDialog : public FontDialog
{
public:
    bool choose(QWidget *, QFont &, QColor &) override { return false; }
};
using FontDialogSeam = Seam<FontDialog, CancelledFontDialog>;
} // namespace detail

inline FontDialog &FontDialog::instance() { return detail::FontDialogSeam::get(); }
inline void FontDialog::setInstance(FontDialog *dialog) { detail::FontDialogSeam::set(dialog); }
