#include "ui/main/MainPanes.h"

#include "ui/main/DesignScale.h"

#include "platform/Help.h"
#include "ui/main/HelpContext.h"
#include "ui/main/ProjectTree.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
int px(const QWidget *w, int designPixels)
{
    return DesignScale::px(w, designPixels);
}
} // namespace

LeftPane::LeftPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlLeft"));
    setMinimumWidth(px(this, 137));

    laProject = new QLabel(QStringLiteral("&Project:"), this);
    laProject->setObjectName(QStringLiteral("laProject"));
    cmbProjects = new QComboBox(this);
    cmbProjects->setObjectName(QStringLiteral("cmbProjects"));
    cmbProjects->setEditable(false);
    cmbProjects->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbProjects->setMinimumContentsLength(8);
    laProject->setBuddy(cmbProjects);

    Tree = new ProjectTree(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    setHelpContext(Tree, Help::Tree);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(2, 2, 2, 2);
    strip->addWidget(laProject);
    strip->addWidget(cmbProjects, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(strip);
    layout->addWidget(Tree, 1);
}

RightPane::RightPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlRight"));

    grdTimesheet = new QTableView(this);
    grdTimesheet->setObjectName(QStringLiteral("grdTimesheet"));
    grdTimesheet->verticalHeader()->setDefaultSectionSize(grdTimesheet->fontMetrics().height() + 6);
    setHelpContext(grdTimesheet, Help::TimesheetGrid);

    pnlMid = new QWidget(this);
    pnlMid->setObjectName(QStringLiteral("pnlMid"));
    pnlMid->setFixedHeight(qMax(px(this, 26), fontMetrics().height() + 10));
    // Filled by the timesheet pane; here so the strip keeps its place and name.
    navTimesheet = new QWidget(pnlMid);
    navTimesheet->setObjectName(QStringLiteral("navTimesheet"));
    toolNotes = new QToolBar(pnlMid);
    toolNotes->setObjectName(QStringLiteral("toolNotes"));
    toolNotes->hide();
    auto *mid = new QHBoxLayout(pnlMid);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->addWidget(navTimesheet);
    mid->addWidget(toolNotes);
    mid->addStretch();

    // The task details frame; it receives its controls with the task details.
    TaskControl = new QFrame(this);
    TaskControl->setObjectName(QStringLiteral("TaskControl"));
    TaskControl->setFrameShape(QFrame::StyledPanel);
    TaskControl->setFixedHeight(px(this, 152));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grdTimesheet, 1);
    layout->addWidget(pnlMid);
    layout->addWidget(TaskControl);
}
