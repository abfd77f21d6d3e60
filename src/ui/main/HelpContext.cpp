/*
 * Keeps a help context number on each widget as a dynamic property and finds it by walking up the
 * parent chain. An application-wide event filter catches a plain F1 and opens the help at the
 * context found from the focused widget.
 */
#include "ui/main/HelpContext.h"

#include "platform/Help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {
const char *const Property = "helpContext";
}

void setHelpContext(QWidget *widget, int context)
{
    widget->setProperty(Property, context);
}

int helpContextOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // toInt on a missing property yields 0, so a widget without one, or with 0 or less, passes
        // the search on to its parent.
        const int context = w->property(Property).toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

void HelpKeyFilter::install()
{
    static bool installed = false;
    // The static flag stops later calls from installing a second filter; with no application yet,
    // nothing is installed and a later call may still install it.
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new HelpKeyFilter(qApp));
}

bool HelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride comes first and once per key press, before any widget
    // can take F1 for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            QWidget *target = QApplication::focusWidget();
            if (!target)
                target = qobject_cast<QWidget *>(watched);
            if (!target)
                target = QApplication::activeWindow();
            // With no widget found at all, helpContextOf(nullptr) returns 0.
            Help::instance().show(helpContextOf(target));
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
