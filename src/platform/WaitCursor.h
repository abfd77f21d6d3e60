#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

// The wait cursor for the lifetime of a scope: long work shows it, and it goes
// however the scope is left. A message box shown meanwhile gets the arrow back
// (see ArrowCursor) so the user can tell it is waiting for them.
// Without a QGuiApplication (the command-line tool) there is no cursor and
// both do nothing: Qt must not be asked then, as it would take the core
// application for a graphical one. Off the user-interface thread likewise.
class WaitCursor
{
public:
    WaitCursor() : m_active(hasCursor())
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Whether the calling code may change the mouse cursor.
    static bool hasCursor()
    {
        const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        return app && app->thread() == QThread::currentThread();
    }

private:
    bool m_active;
};

// The ordinary arrow while the user is asked something inside a WaitCursor.
class ArrowCursor
{
public:
    ArrowCursor() : m_active(WaitCursor::hasCursor() && QGuiApplication::overrideCursor() != nullptr)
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
