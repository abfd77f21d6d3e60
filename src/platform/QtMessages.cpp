/*
 * Shows each message through QMessageBox's static calls over the active window. An ArrowCursor is
 * held meanwhile, so a wait cursor from surrounding work gives way to the arrow until the box is
 * answered.
 */
#include "platform/QtMessages.h"

#include "platform/WaitCursor.h"

#include <QApplication>
#include <QMessageBox>

void QtMessages::information(const QString &title, const QString &text)
{
    const ArrowCursor arrow;
    QMessageBox::information(QApplication::activeWindow(), title, text);
}

void QtMessages::warning(const QString &title, const QString &text)
{
    const ArrowCursor arrow;
    QMessageBox::warning(QApplication::activeWindow(), title, text);
}

void QtMessages::error(const QString &title, const QString &text)
{
    const ArrowCursor arrow;
    QMessageBox::critical(QApplication::activeWindow(), title, text);
}

// Any answer but Yes gives false.
bool QtMessages::question(const QString &title, const QString &text)
{
    const ArrowCursor arrow;
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// OK is the default button; any answer but OK, Cancel included, gives false.
bool QtMessages::confirm(const QString &title, const QString &text)
{
    const ArrowCursor arrow;
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok)
        == QMessageBox::Ok;
}
