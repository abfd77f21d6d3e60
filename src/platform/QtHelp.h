#pragma once

#include "platform/Help.h"

#include <QPointer>
#include <QUrl>

class QTextBrowser;
class QWidget;

// The help pages compiled into the program, shown in one help window that
// stays open beside the console.
class QtHelp : public Help
{
public:
    void show(int context) override;

    // The page (and anchor) for a context; the contents page for an unknown one.
    static QUrl pageFor(int context);

private:
    QPointer<QWidget> m_window;
    QTextBrowser *m_browser = nullptr;
};
