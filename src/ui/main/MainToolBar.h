#pragma once

#include <QToolBar>

class ActionList;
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
};
