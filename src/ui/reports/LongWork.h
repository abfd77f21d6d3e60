#pragma once

#include "platform/WaitCursor.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Long work on the user-interface thread: a busy cursor at once, a progress
// window with Cancel after a moment, and the window kept alive meanwhile.
class LongWork
{
public:
    // Without `cancellable` the window only shows how far the work is.
    LongWork(QWidget *parent, const QString &label, bool cancellable = true);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Fraction done (0 to 1); false once the user cancelled.
    bool step(double done);
    void setLabel(const QString &label);
    bool cancelled() const { return m_cancelled; }

private:
    // First, so that the cursor goes back only after the window is gone.
    WaitCursor m_busy;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
};
