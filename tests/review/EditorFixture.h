#pragma once

#include "ReviewFixture.h"

#include <QApplication>

// Keys go where the focus is, as a user's do: into a cell editor once one opened.
inline void typeKeys(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
inline void typeKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents(); // an editor closes on Enter a moment later
}
// Shows a dialog without its modal loop, so a test can work in it.
inline void showDialog(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}
