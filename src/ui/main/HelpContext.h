#pragma once

#include <QObject>

class QWidget;

// Help contexts ride on widgets as a property, so any window can carry one
// without knowing about the others.
void setHelpContext(QWidget *widget, int context);
// The context of the widget, else of the nearest parent that has one; 0 when none.
int helpContextOf(const QWidget *widget);

// Opens the help at the context of the focused control on F1, in every window
// of the program. Installed once on the application by the main window.
class HelpKeyFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
