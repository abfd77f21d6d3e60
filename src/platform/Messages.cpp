#include "platform/Messages.h"

#include <cstdio>

namespace {

class ConsoleMessages : public Messages
{
public:
    void warning(const QString &title, const QString &text) override { print("warning", title, text); }
    void error(const QString &title, const QString &text) override { print("error", title, text); }
    bool question(const QString &title, const QString &text) override
    {
        print("question", title, text);
        return false;
    }

private:
    static void print(const char *kind, const QString &title, const QString &text)
    {
        std::fprintf(stderr, "%s [%s]: %s\n", kind, qPrintable(title), qPrintable(text));
    }
};

ConsoleMessages g_console;
Messages *g_current = nullptr;

} // namespace

Messages &Messages::instance() { return g_current ? *g_current : g_console; }

void Messages::setInstance(Messages *messages) { g_current = messages; }
