#pragma once

// One installed implementation per desktop service, replaceable by tests.
// `Fallback` answers when nothing is installed (a program that forgot to
// install the Qt side then does nothing harmful rather than crash).
template <class Interface, class Fallback>
class Seam
{
public:
    static Interface &get()
    {
        static Fallback fallback;
        return s_current ? *s_current : fallback;
    }
    static void set(Interface *implementation) { s_current = implementation; }

private:
    static inline Interface *s_current = nullptr;
};
