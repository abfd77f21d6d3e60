#pragma once

#include "platform/FontDialog.h"

// Qt's font dialog with a colour list beside it, as desktop font dialogs have.
class QtFontDialog : public FontDialog
{
public:
    bool choose(QWidget *owner, QFont &font, QColor &color) override;
};
