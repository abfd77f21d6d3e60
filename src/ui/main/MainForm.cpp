/*
 * Builds the main window and runs its life. The constructor creates the command list and tool bar,
 * splits the window into a left pane with the project combo and tree and a right pane with
 * timesheet, notes and task, wires the commands that need those panes, and restores the saved
 * layout. The data module and review windows come in afterwards through setDataModule and
 * setReviewWindows. The first showing starts the login through a queued call; closing asks for
 * confirmation, saves a pending timesheet row and stores the layout.
 */
#include "ui/main/MainForm.h"

#include "db/Connection.h"

#include "platform/Help.h"
#include "platform/Messages.h"
#include "settings/RegisterUnt.h"
#include "ui/main/ActionList.h"
#include "ui/main/DesignScale.h"
#include "ui/main/ScreenFit.h"
#include "ui/main/HelpContext.h"
#include "ui/main/MainPanes.h"
#include "ui/main/MainStatusBar.h"
#include "ui/main/MainToolBar.h"
#include "ui/main/NodePanes.h"
#include "ui/main/NotesToolBar.h"
#include "ui/main/ProjectTree.h"
#include "ui/main/ToolIcons.h"
#include "ui/review/ReviewWindow.h"
#include "ui/task/AttachmentsPanel.h"
#include "ui/task/TaskFrame.h"
#include "ui/widgets/DbGrid.h"
#include "ui/widgets/DbNavigator.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSplitter>
#include <QToolButton>

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ToolIcons::appIcon());
    setHelpContext(this, Help::MainWindow);
    HelpKeyFilter::install();

    // createActions fills the cmd* members through actsMain, so both come before the tool bar that
    // is built from the list.
    actsMain = new ActionList(this);
    createActions();
    toolMain = new MainToolBar(actsMain, this);
    addToolBar(Qt::TopToolBarArea, toolMain);
    // Added to the window, the actions' shortcuts work anywhere in it, not only through the tool
    // bar.
    addActions(actsMain->actions());
    connect(toolMain->btnHelp, &QToolButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(toolMain->btnAbout, &QToolButton::clicked, this, &TfrmMain::btnAboutClick);

    spltHorMain = new QSplitter(Qt::Horizontal, this);
    spltHorMain->setObjectName(QStringLiteral("spltHorMain"));
    spltHorMain->setHandleWidth(3);
    spltHorMain->setChildrenCollapsible(false);
    pnlLeft = new LeftPane(spltHorMain);
    pnlRight = new RightPane(spltHorMain);
    spltHorMain->addWidget(pnlLeft);
    spltHorMain->addWidget(pnlRight);
    spltHorMain->setStretchFactor(0, 0);
    spltHorMain->setStretchFactor(1, 1);
    setCentralWidget(spltHorMain);

    // Short names for pane widgets that the other TfrmMain files use.
    cmbProjects = pnlLeft->cmbProjects;
    Tree = pnlLeft->Tree;
    grdTimesheet = pnlRight->grdTimesheet;
    pnlMid = pnlRight->pnlMid;
    navTimesheet = pnlRight->navTimesheet;
    toolNotes = pnlRight->toolNotes;
    TaskControl = pnlRight->TaskControl;

    actsMain->setHandler(cmdNotes, [this] {
        pnlRight->TaskControl->EditNotes();
        pnlRight->TaskControlPageControlChange();
    });
    actsMain->setHandler(cmdAttach, [this] {
        if (CurrentTaskID != 0 && pnlRight->TaskControl->Attachments)
            pnlRight->TaskControl->Attachments->AttachFile(CurrentTaskID);
    });
    actsMain->setHandler(cmdDetach, [this] {
        if (pnlRight->TaskControl->Attachments)
            pnlRight->TaskControl->Attachments->RemoveAttachment();
    });
    // The notes' shortcuts reach the editor from any control of the window.
    addActions(pnlRight->toolNotes->actsNotes);
    pnlRight->toolNotes->yieldPasteTo(cmdApprove);
    connect(pnlRight->TaskControl, &TfraTaskControl::descriptionChanged, this, &TfrmMain::TaskDescriptionChange);

    statMain = new MainStatusBar(this);
    setStatusBar(statMain);
    createConnectionCheck();
    createTreeCommands();
    setNodePanes(pnlRight);

    // Design sizes grow with screen density, e.g. at 144 dpi 576 by 300 becomes 864 by 450.
    setMinimumSize(DesignScale::px(this, 576), DesignScale::px(this, 300));
    resize(DesignScale::px(this, 580), DesignScale::px(this, 300));
    // The left pane starts at its minimum width and the right pane takes the rest.
    spltHorMain->setSizes({pnlLeft->minimumWidth(), width() - pnlLeft->minimumWidth()});
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Unregisters this window so the data module no longer reports totals to it.
    if (dm)
        dm->setTotalsListener(nullptr);
}

void TfrmMain::FormCreate()
{
    int left = 0, top = 0, w = 0, h = 0, treeWidth = 0;
    if (ReadWindowLayout(left, top, w, h, treeWidth)) {
        move(left, top);
        resize(w, h);
        fitToScreen(this);
        // The tree keeps its saved width and the right pane gets what remains after the handle,
        // never below 0; e.g. width 800, tree 250, handle 3 gives 250 and 547.
        spltHorMain->setSizes({treeWidth, qMax(0, width() - treeWidth - spltHorMain->handleWidth())});
    }
    // Browse and manager commands start off until a login turns them on.
    m_browseCommands = false;
    m_managerCommands = false;
    ColorTasks = ReadColorTasks();
    setWindowTitle(AppInfo::mainCaption());
    Tree->setEnabled(false);
    UpdateActions();
}

void TfrmMain::setDataModule(TdmMain *dataModule)
{
    dm = dataModule;
    if (dm) {
        dm->setTotalsListener(this);
        // The status bar hears of a loss straight from the connection; CheckConnection only stops
        // the timer and updates the commands.
        connect(dm->connection(), &Connection::connectionLost, statMain, &MainStatusBar::showLost);
    }
    pnlRight->setDataModule(dm);
}

void TfrmMain::setReviewWindows(QWidget *assignments, QWidget *approve)
{
    frmAssiments = assignments;
    frmApprove = approve;
    // The review windows reach the tree through these two calls only.
    for (QWidget *w : {assignments, approve})
        if (auto *review = qobject_cast<ReviewWindow *>(w)) {
            review->LocateTask = [this](int taskId) { LocateTask(taskId); };
            review->RefreshSelection = [this] { RefreshSelection(); };
        }
    // Until this call cmdAssigments and cmdApprove have no handlers, so they stay disabled even
    // when their rules hold.
    actsMain->setHandler(cmdAssigments, [this] {
        if (frmAssiments && connected()) {
            frmAssiments->show();
            frmAssiments->raise();
        }
    });
    actsMain->setHandler(cmdApprove, [this] {
        if (frmApprove && manager()) {
            frmApprove->show();
            frmApprove->raise();
        }
    });
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    // m_shown limits the login to the first showing; showing again after hiding does nothing more.
    m_shown = true;
    // After this showing is painted, so the login dialog opens over a drawn window.
    QMetaObject::invokeMethod(this, &TfrmMain::FormShow, Qt::QueuedConnection);
}

void TfrmMain::FormShow()
{
    fitToScreen(this); // again, now that the frame around the window is known
    pnlRight->TaskControl->InitAttachmentIcons();
    cmdConnectExecute();
    cmbProjects->setFocus();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TfrmMain::FormCloseQuery()
{
    // An open review window is raised and closing is refused until it is closed.
    if (raiseReviewWindow())
        return false;
    const bool yes = Messages::instance().question(windowTitle(), QStringLiteral("Logout from database and exit?"));
    // A typed timesheet row is saved as when leaving it; refused, it stays for
    // correction and the console stays open.
    if (yes && !SavePendingRow())
        return false;
    // Whatever the answer, the frame saves a pending edit and lets go of its
    // task; after No it stays empty until a node is selected.
    panes->ShowTask(nullptr);
    return yes;
}

void TfrmMain::FormClose()
{
    // The left pane's width is stored as the tree width that FormCreate reads back.
    WriteWindowLayout(x(), y(), width(), height(), pnlLeft->width());
}

bool TfrmMain::raiseReviewWindow()
{
    // The approve window is checked first, so when both are open it is the one raised.
    for (QWidget *w : {frmApprove.data(), frmAssiments.data()}) {
        if (w && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    return false;
}

void TfrmMain::btnHelpClick()
{
    Help::instance().show(Help::MainWindow);
}
