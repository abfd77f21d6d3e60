#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Opens a file with the program the desktop associates with its type through
// xdg-open, and tells whether there was one. Qt's own opening starts xdg-open
// and answers true whatever it then finds, so a type without a program would
// open nothing, unseen.
class XdgOpen
{
public:
    explicit XdgOpen(QString program = QStringLiteral("xdg-open"), int waitMs = 2000);

    // False when no program took the file; none when there is no xdg-open to ask.
    std::optional<bool> open(const QUrl &url) const;

private:
    QString m_program;
    int m_waitMs;
};
