#pragma once

#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "platform/WaitCursor.h"

#include <QDate>
#include <QDateTime>
#include <QVector>
#include <QObject>
#include <QStringList>

#include <optional>
#include <type_traits>

// The colouring facts of a task node in the tree.
struct TaskStateFlags
{
    bool approved = false;
    bool assigned = false;
    bool overdue = false;
};

// What drawing a task node needs, read with the task so that drawing runs no
// statement. Overdue is decided at drawing time, so a task turns late by itself.
struct TaskFacts
{
    bool approved = false;
    bool assigned = false;
    QDateTime due; // invalid: no due date, which counts as late
    bool overdueAt(const QDateTime &now) const { return !approved && (!due.isValid() || now > due); }
    TaskStateFlags flagsAt(const QDateTime &now) const { return {approved, assigned, overdueAt(now)}; }
};

// One node of a project's tree as the database delivers it.
struct TreeRow
{
    int id = 0;
    int parentId = 0; // the group of a part, the part of a task; 0 for a group
    QString name;
    TaskFacts facts;  // tasks only
};

// A whole project, in the order the tree shows it: groups, parts and tasks in
// creation order, tasks already filtered by type and approval.
struct ProjectTreeRows
{
    QVector<TreeRow> groups, parts, tasks;
};

// How the data module reaches the main window: one call to refresh the status
// bar's figures after a task or a booking was saved.
class TotalsListener
{
public:
    virtual ~TotalsListener() = default;
    virtual void ShowTotals(int openTasks, double hoursToday) = 0;
};

// The data module: the one connection, the shared statement object, every
// dataset the windows bind to, the login state and the filter settings.
// Operations catch database failures, show them and answer their failure value.
class TdmMain : public QObject
{
    Q_OBJECT
    // First, so that it exists before the datasets that read through it.
    Connection m_connection;

public:
    explicit TdmMain(QObject *parent = nullptr);
    ~TdmMain() override;

    // --- Connection and current user ---------------------------------------
    bool Connect(const QString &connectionString, const QString &userName, const QString &password);
    void Disconnect();
    bool IsConnected() const;
    bool IsManager();
    double HoursToday();   // throws DbError
    int OpenTaskCount();   // throws DbError

    // A member name as stored and as matched at login: without surrounding
    // blanks, every letter in capitals.
    static QString MemberName(const QString &name);

    const QString &User() const { return m_user; }
    int UserID() const { return m_userId; }
    int ProjectID() const { return m_projectId; }
    bool IncludeCompleted() const { return m_includeCompleted; }
    QDate DateFrom() const { return m_dateFrom; }
    QDate DateTo() const { return m_dateTo; }
    QStringList &TypeFilter() { return m_typeFilter; }

    void setTotalsListener(TotalsListener *listener) { m_totals = listener; }

    // --- Project structure (MainDMStructure.cpp) -------------------------------
    // Listings answer their dataset on its first row, or nullptr when not
    // connected or when opening failed.
    Dataset *OpenProjects();
    Dataset *OpenGroups(int projectId);
    Dataset *OpenParts(int groupId);
    Dataset *OpenTasks(int partId);
    void SetIncludeCompleted(bool value) { m_includeCompleted = value; }

    // New identifiers, 0 on failure.
    int CreateProject(const QString &name);
    int CreateGroup(int projectId, const QString &name);
    int CreatePart(int groupId, const QString &name);
    int CreateTask(int partId, const QString &name);

    // Written only where the stored name is still `readName`, the name this
    // console read; otherwise says so, naming the stored name, and puts it into
    // `storedNow`. A new name equal to the one read writes nothing.
    bool RenameProject(int id, const QString &newName, const QString &readName, QString *storedNow = nullptr);
    bool RenameGroup(int id, const QString &newName, const QString &readName, QString *storedNow = nullptr);
    bool RenamePart(int id, const QString &newName, const QString &readName, QString *storedNow = nullptr);
    bool RenameTask(int id, const QString &newName, const QString &readName, QString *storedNow = nullptr);

    // All or nothing, attachments and children included.
    bool DeleteProject(int id);
    bool DeleteGroup(int id);
    bool DeletePart(int id);
    bool DeleteTask(int id);

    // True when nothing refers to the row; false also when the count failed.
    bool CanDeleteProject(int id);
    bool CanDeleteGroup(int id);
    bool CanDeletePart(int id);
    bool CanDeleteTask(int id);
    bool CanDeletePerson(int personId);
    bool CanDeleteType(int typeId);

    int ProjectOfTask(int taskId);
    bool AddTaskTypeToFilter(int taskId);

    // The whole tree of a project in four statements, whatever its size:
    // selects the project as OpenGroups does. Nothing when not connected or failed.
    std::optional<ProjectTreeRows> LoadProjectTree(int projectId);
    // The drawing facts of one task, or of every task of a project, read again
    // after this console changed them. Nothing when that failed.
    std::optional<TaskFacts> TaskFactsOf(int taskId);
    std::optional<QHash<int, TaskFacts>> TaskFactsOfProject(int projectId);
    // The longest name a project, group, part or task may have.
    enum class Item { Project, Group, Part, Task };
    static int maxNameLength(Item item);

    // --- Task record (MainDMTask.cpp) ---------------------------------------------
    Dataset *OpenTask(int taskId);
    TaskStateFlags TaskState(int taskId);
    // Who may change a task's percent complete, as a refusal says it.
    static QString WhoChangesComplete();
    // A condition on a row of TASKS: the member given by the parameter
    // `:<param>` (named once) manages the task's project, or the project has
    // no managers and is everybody's, as IsManager decides; read as stored now.
    static QString ManagesProjectOfTask(const QString &param);
    void TaskBeforePost();
    void TaskAfterPost();

    // --- Timesheet (MainDMTimesheet.cpp) ------------------------------------------
    void SetDateRange(const QDate &a, const QDate &b);
    Dataset *OpenGroupTimesheet(int groupId);
    Dataset *OpenPartTimesheet(int partId);
    Dataset *OpenTaskTimesheet(int taskId);
    void TaskTimesheetAfterInsert();
    void TaskTimesheetAfterEdit();
    void TaskTimesheetBeforePost();
    void TaskTimesheetAfterPost();
    // Refuses, with a message, a member's delete of another member's entry.
    void TaskTimesheetCanDelete();

    // --- Attachments (MainDMAttachments.cpp) --------------------------------------
    int AddAttachment(const QString &filePath, int taskId);
    bool SaveAttachmentToFile(const QString &filePath, int attachmentId);
    bool DeleteAttachment(int attachmentId);
    Dataset *OpenTaskAttachments(int taskId);
    Dataset *OpenPartAttachments(int partId);
    Dataset *OpenGroupAttachments(int groupId);

    // --- Members, managers and types (MainDMMembers.cpp) --------------------------
    void PeopleBeforePost();
    void PeopleBeforeDelete();
    void ManagersBeforePost();
    void TablesAfterInsert(Dataset &dataset);
    void TablesAfterPost(Dataset &dataset);
    void TablesAfterCancel(Dataset &dataset);
    QString GetPersonMail(int personId);

    // --- Components ------------------------------------------------------------
    Connection *connection() { return &m_connection; }
    Command &command() { return m_command; }

    Dataset *const Projects;
    Dataset *const People;
    Dataset *const Managers;
    Dataset *const Types;
    Dataset *const TotalHours;
    Dataset *const OpenedTasksCount;
    Dataset *const Groups;
    Dataset *const Parts;
    Dataset *const Tasks;
    Dataset *const TaskAttribs;
    Dataset *const Task;
    Dataset *const dsetBoundHours;
    Dataset *const GroupTimesheet;
    Dataset *const PartTimesheet;
    Dataset *const TaskTimesheet;
    Dataset *const TaskAttachments;
    Dataset *const PartAttachments;
    Dataset *const GroupAttachments;
    // The row last added by AddAttachment; never opened here, its contents may be large.
    Dataset *const Attachment;

protected:
    // Shows a database failure under the application's title.
    void showError(const QString &text) const;

    // Runs a database action; a failure is shown and `failed` answered instead.
    // The wait cursor shows meanwhile: a write may wait seconds for another
    // console's lock. It is still up while the failure is shown (the message
    // box puts the arrow over it) and gone however the action ends.
    template <typename Action>
    std::invoke_result_t<Action> guarded(Action &&action, std::invoke_result_t<Action> failed = {})
    {
        const WaitCursor busy;
        try {
            return action();
        } catch (const DbError &e) {
            showError(e.text());
            return failed;
        }
    }
    // Runs statements all or nothing: a failure is shown and nothing stays done.
    template <typename Action>
    bool inTransaction(Action &&action)
    {
        return guarded([&] {
            Transaction tx(m_connection);
            action();
            tx.commit();
            return true;
        }, false);
    }

    Command m_command;
    QString m_user;
    int m_userId = 0;
    int m_projectId = 0;
    bool m_managed = false;
    bool m_includeCompleted = false;
    QDate m_dateFrom;
    QDate m_dateTo;
    QStringList m_typeFilter;
    TotalsListener *m_totals = nullptr;

private:
    void DataModuleCreate();
    // Each concern defines its datasets and wires its handlers.
    void setupStructure();
    void setupTaskRecord();
    void setupTimesheet();
    void setupAttachments();
    void setupMembers();

    // Binds the parameters, opens or re-queries; nullptr when not connected or failed.
    Dataset *openListing(Dataset *dataset, const QVariantList &parameters);
    // Runs the task attribute lookup; false when the task does not exist.
    bool lookupTaskAttribs(int taskId);
    bool renameRow(Item item, int id, const QString &newName, const QString &readName, QString *storedNow);
    static QString itemWord(Item item);
    // Says that another console deleted the item.
    static void warnGone(Item item);
    // Refuses a blank or over-long name with a message; true when it may be stored.
    bool acceptName(Item item, const QString &name) const;
    // The task filter's lines after the part condition (approval and type).
    QStringList taskFilterLines() const;
    // A count of rows referring to something; nothing when the count failed.
    std::optional<int> referenceCount(const QString &sql, int id);
    std::optional<int> bookingsOfPerson(int personId);
    // Refuses, with a message, a new or renamed member whose name another has in any case.
    void checkNameIsFree(Field *nameField);
    void refreshTotals();
    bool checkVersion();
    bool findCurrentUser();
};
