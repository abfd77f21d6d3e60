#pragma once

#include "data/MainDM.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ActionList;
class LeftPane;
class MainStatusBar;
class MainToolBar;
class NodePanes;
class ProjectTree;
class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QTimer;
class QTreeWidgetItem;
class Field;
class RightPane;

// `frmMain`: the console's hub. It owns the toolbar, the project list and tree,
// the timesheet pane, the task details frame and the status bar, runs the
// connect-and-login flow and opens every other window.
class TfrmMain : public QMainWindow, public TotalsListener
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The data module is made after the window (start-up order); until then
    // the window is only a frame.
    void setDataModule(TdmMain *dm);
    TdmMain *dataModule() const { return dm; }

    // The review windows, made hidden after the data module.
    void setReviewWindows(QWidget *assignments, QWidget *approve);

    ActionList *actions() const { return actsMain; }

    // --- Commands ------------------------------------------------------------
    void cmdConnectExecute();
    void cmdSettingsExecute();
    void cmdPeopleExecute();
    void cmdTypesExecute();
    void btnHelpClick();
    void btnAboutClick();

    bool LoginStep();
    void LoadProjects();
    // Saves a timesheet row still being typed before the view changes under
    // it, through the same rules as leaving the row. False when it stays: it
    // was refused and is kept for correction, or, the connection lost, the
    // user chose to keep it rather than drop it.
    bool SavePendingRow();
    void ShowTotals(int openTasks, double hoursToday) override;
    // Asked by tmrConnectionCheck while connected: a connection lost while the
    // console was idle shows as one a statement found lost, without a message.
    void CheckConnection();

    // Enabling rules, asked when idle and before their command runs.
    bool UpdateProjectActions();
    bool UpdateNodeActions(bool needsNode);
    bool cmdAttachUpdate();
    bool cmdDetachUpdate();
    bool EditFormsActionsUpdate();
    // Asks every rule at once, as falling idle does.
    void UpdateActions();
    // After the selected project changed: Approve and Reports follow IsManager.
    void EnableManagerCommands(bool on);

    // Questions the later panes answer for the rules; until they exist, "no".
    std::function<bool()> timesheetEditing;
    std::function<bool()> attachmentSelected;

    // --- Project list and tree (MainTree.cpp) ---------------------------------------
    // What a selected node binds on the right; a do-nothing one until set.
    NodePanes *panes;
    void setNodePanes(NodePanes *nodePanes);
    void cmbProjectsChange();
    void LoadTree(int projectId);
    void cmdRefreshExecute();
    void cmdFilterExecute();
    // Selects a task's node, switching project or widening the type filter if needed.
    void LocateTask(int taskId);
    // Rebinds the panes to the selection and re-reads the tasks' colours.
    void RefreshSelection();
    // The task record's description changed: the selected node follows.
    void TaskDescriptionChange(const QString &text);
    // Stores an in-place edit of a node; `text` becomes what the node shows.
    void TreeEdited(QTreeWidgetItem *node, QString &text);

    // --- Project and item commands (MainItemCommands.cpp) ---------------------------
    void cmdCreateProjectExecute();
    void cmdRenameProjectExecute();
    void cmdDeleteProjectExecute();
    // trigger: cmdInsNode, or the popup's cmdNewGroup, cmdNewPart or cmdNewTask.
    void cmdInsNodeExecute(QAction *trigger);
    void cmdEditNodeExecute();
    void cmdDelNodeExecute();
    void mnuTreePopup();
    QMenu *mnuTree;
    QAction *cmdDelete, *cmdRename, *cmdNewGroup, *cmdNewPart, *cmdNewTask;

    // --- Controls and actions --------------------------------------------------
    ActionList *actsMain;
    MainToolBar *toolMain;
    LeftPane *pnlLeft;
    QComboBox *cmbProjects;
    ProjectTree *Tree;
    QSplitter *spltHorMain;
    RightPane *pnlRight;
    QTableView *grdTimesheet;
    QWidget *pnlMid;
    QWidget *navTimesheet;
    QToolBar *toolNotes;
    QFrame *TaskControl;
    MainStatusBar *statMain;
    QTimer *tmrConnectionCheck;

    QAction *cmdConnect, *cmdFilter, *cmdRefresh, *cmdCreateProject, *cmdRenameProject, *cmdDeleteProject,
        *cmdInsNode, *cmdEditNode, *cmdDelNode, *cmdAttach, *cmdDetach, *cmdNotes, *cmdTypes, *cmdPeople,
        *cmdSettings, *cmdAssigments, *cmdApprove, *cmdReports;

    // --- State -------------------------------------------------------------------
    int CurrentProjectID = 0;
    int CurrentTaskID = 0;
    bool ColorTasks = false;
    bool Updating = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void createActions();
    void createConnectionCheck();
    void resetView();
    // Empties the timesheet, attachments and task details once their node is gone.
    void clearPanes();
    void TreeChange(QTreeWidgetItem *node);
    // After a refused row the tree goes back to the node whose panes are shown.
    void reselectShownNode();
    void createTreeCommands();
    void GroupEdited(QTreeWidgetItem *node, QString &text);
    void PartEdited(QTreeWidgetItem *node, QString &text);
    void TaskEdited(QTreeWidgetItem *node, QString &text);
    // Whether node texts may be edited: by a manager of the project only.
    bool mayEditTree();
    // Renames a stored node's row; refused, `text` becomes what the node shows then.
    void renameNode(QTreeWidgetItem *node, QString &text, bool (TdmMain::*rename)(int, const QString &, const QString &, QString *));
    // The open task record follows a rename made in the tree.
    void syncTaskRecord(int taskId, const QString &text);
    void taskFieldChanged(Field *field);
    void taskRecordSettled();
    bool connected() const;
    bool connectionLost() const;
    bool manager();
    // Brings a visible review window to the front; false when none is visible.
    bool raiseReviewWindow();

    TdmMain *dm = nullptr;
    QPointer<QWidget> frmAssiments;
    QPointer<QWidget> frmApprove;
    // Set on by a successful login, off when a connect begins.
    bool m_browseCommands = false;
    bool m_managerCommands = false;
    bool m_shown = false;
    bool m_typesOpen = false;
    // IsManager may run a query: asked once per pass over the rules.
    std::optional<bool> m_managerThisPass;
    bool m_inPass = false;
    std::unique_ptr<NodePanes> m_noPanes;
    QTimer *m_treeChangeTimer = nullptr;
    // The node the panes were last bound to (kind and identifier; 0: none).
    int m_shownKind = -1;
    int m_shownId = 0;
    int m_gridTriggers = 0;
    // Of a project list entry: the name as stored when last read or written.
    static constexpr int kStoredNameRole = Qt::UserRole + 1;
};
