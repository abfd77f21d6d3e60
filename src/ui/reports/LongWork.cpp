/*
 * Wraps a progress dialog whose range is 0 to 1000. It appears only when the work lasts over half
 * a second, and it never resets or closes by itself; the destructor deletes it. step maps a
 * fraction onto that range, lets events run at most every 50 ms, and latches cancellation.
 */
#include "ui/reports/LongWork.h"

#include <QApplication>
#include <QProgressDialog>

LongWork::LongWork(QWidget *parent, const QString &label, bool cancellable)
{
    m_dialog = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 1000, parent);
    m_dialog->setObjectName(QStringLiteral("dlgProgress"));
    if (!cancellable)
        m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowTitle(QStringLiteral("Velmora"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
    m_sinceEvents.start();
}

LongWork::~LongWork()
{
    delete m_dialog;
}

void LongWork::setLabel(const QString &label)
{
    if (m_dialog)
        m_dialog->setLabelText(label);
}

bool LongWork::step(double done)
{
    if (m_cancelled || !m_dialog)
        return false;
    // Painting and input every 50 ms keep the window alive at little cost.
    if (m_sinceEvents.elapsed() >= 50) {
        // Capped at 999, so done = 0.5 shows 500 and done = 1.0 shows 999.
        m_dialog->setValue(qBound(0, int(done * 1000), 999));
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    // The Cancel click is only seen after processEvents has run. Once cancelled, every later step
    // returns false at once.
    m_cancelled = m_dialog && m_dialog->wasCanceled();
    return !m_cancelled;
}
