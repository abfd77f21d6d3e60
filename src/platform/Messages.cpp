/*
 * Supplies the console fallback for message boxes: until an interface installs its own
 * implementation, each message goes to standard error as its kind, bracketed title and text, and
 * both question and confirm answer false.
 */
#include "platform/Messages.h"

#include "platform/Seam.h"

#include <cstdio>

namespace {

class ConsoleMessages : public Messages
{
public:
    void information(const QString &title, const QString &text) override { print("information", title, text); }
    void warning(const QString &title, const QString &text) override { print("warning", title, text); }
    void error(const QString &title, const QString &text) override { print("error", title, text); }
    // False means No or Cancel, so an action that asks first is not taken when no one can answer.
    bool question(const QString &title, const QString &text) override
    {
        print("question", title, text);
        return false;
    }
    bool confirm(const QString &title, const QString &text) override
    {
        print("confirm", title, text);
        return false;
    }

private:
    static void print(const char *kind, const QString &title, const QString &text)
    {
        std::fprintf(stderr, "%s [%s]: %s\n", kind, qPrintable(title), qPrintable(text));
    }
};

using MessagesSeam = Seam<Messages, ConsoleMessages>;

} // namespace

Messages &Messages::instance() { return MessagesSeam::get(); }

void Messages::setInstance(Messages *messages) { MessagesSeam::set(messages); }
