#pragma once

#include <QCursor>
#include <QGuiApplication>

// The wait cursor for the lifetime of a scope: long work shows it, and it goes
// however the scope is left. A message box shown meanwhile gets the arrow back
// (see ArrowCursor) so the user can tell it is waiting for them.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The ordinary arrow while the user is asked something inside a WaitCursor.
class ArrowCursor
{
public:
    ArrowCursor() : m_active(QGuiApplication::overrideCursor() != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~ArrowCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowCursor(const ArrowCursor &) = delete;
    ArrowCursor &operator=(const ArrowCursor &) = delete;

private:
    bool m_active;
};
