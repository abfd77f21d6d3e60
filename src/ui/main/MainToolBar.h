#pragma once

#include <QToolBar>

class ActionList;
class QIcon;
class QToolButton;

// The main window's toolbar `toolMain`: one button per command in groups,
// then the stretching `separLast` that pushes Help and About to the right end.
class MainToolBar : public QToolBar
{
    Q_OBJECT
public:
    MainToolBar(ActionList *actions, QWidget *parent);

    QToolButton *btnHelp = nullptr;
    QToolButton *btnAbout = nullptr;

private:
    // A button of its own, for the two that run no command of the list.
    QToolButton *addPlainButton(const QString &name, const QString &caption, const QString &hint, const QIcon &icon);
};
