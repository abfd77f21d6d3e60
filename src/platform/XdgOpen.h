#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a file with the program the desktop associates with its type through
// xdg-open, and tells when there was none. Qt's own opening starts xdg-open
// and forgets it, so a type without a program would open nothing, unseen.
class XdgOpen
{
public:
    explicit XdgOpen(QString program = QStringLiteral("xdg-open"));

    // Starts xdg-open and returns at once: the plain xdg-open runs the program
    // in its own place, so waiting for it would freeze the window. `noProgram`
    // is called later if xdg-open ends with a failure. False when there is no
    // xdg-open to ask.
    bool open(const QUrl &url, std::function<void()> noProgram) const;

private:
    QString m_program;
};
