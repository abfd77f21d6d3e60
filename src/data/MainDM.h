#pragma once

#include "db/Command.h"
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <type_traits>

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

    const QString &User() const { return m_user; }
    int UserID() const { return m_userId; }
    int ProjectID() const { return m_projectId; }
    bool IncludeCompleted() const { return m_includeCompleted; }
    QDate DateFrom() const { return m_dateFrom; }
    QDate DateTo() const { return m_dateTo; }
    QStringList &TypeFilter() { return m_typeFilter; }

    void setTotalsListener(TotalsListener *listener) { m_totals = listener; }

    // --- Project structure ------------------------------------------------------
    Dataset *OpenProjects();

    // --- Components ------------------------------------------------------------
    Connection *connection() { return &m_connection; }
    Command &command() { return m_command; }

    Dataset *const Projects;
    Dataset *const People;
    Dataset *const Managers;
    Dataset *const Types;
    Dataset *const TotalHours;
    Dataset *const OpenedTasksCount;

protected:
    // Shows a database failure under the application's title.
    void showError(const QString &text) const;

    // Runs a database action; a failure is shown and `failed` answered instead.
    template <typename Action, typename Result = std::invoke_result_t<Action>>
    Result guarded(Action &&action, Result failed = Result{})
    {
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
    bool checkVersion();
    void findCurrentUser();
};
