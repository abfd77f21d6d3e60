/*
 * Builds the main toolbar from the shared action list: each command is looked up by name, added in
 * its group with a separator between groups, and its button given a name of its own. A stretching
 * spacer then pushes two plain buttons, Help and About, to the far end; they run no command from
 * the list.
 */
#include "ui/main/MainToolBar.h"

#include "ui/main/ActionList.h"
#include "ui/main/ToolIcons.h"

#include <QAction>
#include <QToolButton>

MainToolBar::MainToolBar(ActionList *actions, QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolMain"));
    setWindowTitle(QStringLiteral("Toolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The icon side follows the font's line height, never below 16 pixels, so a large font gets
    // larger icons.
    const int icon = qMax(16, fontMetrics().height());
    setIconSize(QSize(icon, icon));

    // Button names follow the commands': cmdConnect -> btnConnect.
    const QList<QStringList> groups = {
        {"cmdConnect"},
        {"cmdFilter", "cmdRefresh"},
        {"cmdCreateProject", "cmdRenameProject", "cmdDeleteProject"},
        {"cmdInsNode", "cmdEditNode", "cmdDelNode"},
        {"cmdAttach", "cmdDetach", "cmdNotes"},
        {"cmdTypes", "cmdPeople", "cmdSettings"},
        {"cmdAssigments", "cmdApprove", "cmdReports"},
    };
    const QHash<QString, QString> buttonNames = {
        {"cmdInsNode", "btnInsItem"}, {"cmdEditNode", "btnEditItem"}, {"cmdDelNode", "btnDelItem"}};
    for (const QStringList &group : groups) {
        // Groups are compared by content; the first group holds only cmdConnect, so only the first
        // pass skips the separator.
        if (group != groups.front())
            addSeparator();
        for (const QString &name : group) {
            QAction *a = actions->action(name);
            addAction(a);
            // A worked example: cmdFilter is not in the map, so it becomes "btn" plus "Filter",
            // giving btnFilter; the three node commands take their btn…Item names from the map
            // instead.
            const QString button = buttonNames.value(name, QStringLiteral("btn") + name.mid(3));
            // widgetForAction returns the button QToolBar made for the action just added, which is
            // what gets renamed.
            widgetForAction(a)->setObjectName(button);
        }
    }

    auto *separLast = new QWidget(this);
    separLast->setObjectName(QStringLiteral("separLast"));
    // Expanding horizontally, this spacer takes up all free width, so the buttons added after it
    // sit at the right edge.
    separLast->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(separLast);

    btnHelp = addPlainButton(QStringLiteral("btnHelp"), QStringLiteral("Help - F1"), QStringLiteral("Help (F1)"),
                             ToolIcons::named({QStringLiteral("help-contents"), QStringLiteral("help-browser")},
                                              QStringLiteral("?"), QColor(0x3a, 0x7b, 0xbf)));
    btnAbout = addPlainButton(QStringLiteral("btnAbout"), QStringLiteral("About Velmora"), QStringLiteral("About Velmora"),
                              ToolIcons::named({QStringLiteral("help-about")}, QStringLiteral("i"), QColor(0x5a, 0x5a, 0x8a)));
}

QToolButton *MainToolBar::addPlainButton(const QString &name, const QString &caption, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}
