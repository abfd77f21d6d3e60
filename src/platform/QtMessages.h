/*
 * Declares the Qt side of the message seam; question and confirm return the user's answer as a
 * bool.
 */
#pragma once

#include "platform/Messages.h"

// Message boxes over the active window.
class QtMessages : public Messages
{
public:
    void information(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void error(const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;
};
