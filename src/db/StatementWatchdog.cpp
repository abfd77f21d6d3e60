/*
 * A watcher thread per attached PostgreSQL connection sleeps on a condition variable until it is
 * armed, then waits for the deadline and shuts the socket down if the statement is still armed.
 * arm and disarm bracket each statement from the caller's thread under the shared mutex. detach
 * stops and joins the thread before any new attach.
 */
#include "db/StatementWatchdog.h"

#include "db/PgHandle.h"

#include <sys/socket.h>

StatementWatchdog::~StatementWatchdog()
{
    detach();
}

void StatementWatchdog::attach(const QSqlDatabase &db, int seconds)
{
    // Any earlier thread is joined first, so one object never runs two watchers.
    detach();
    PGconn *conn = pgConnectionOf(db);
    if (!conn)
        return;
    m_fd = PQsocket(conn);
    m_seconds = seconds;
    m_stop = false;
    m_fired = false;
    // Without a socket no thread starts, and arm and disarm do nothing.
    if (m_fd >= 0)
        m_thread = std::thread([this] { watch(); });
}

void StatementWatchdog::detach()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    m_fd = -1;
    m_armed = false;
}

void StatementWatchdog::arm()
{
    if (m_fd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_fired = false;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_seconds);
    }
    m_wake.notify_all();
}

void StatementWatchdog::disarm()
{
    if (m_fd < 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
}

void StatementWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_wake.wait(lock);
            continue;
        }
        // A wakeup from arm, disarm or detach loops back. Firing needs a real timeout with the
        // statement still armed and the deadline truly passed, since arm may have moved it.
        if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed
            && std::chrono::steady_clock::now() >= m_deadline) {
            m_fired = true;
            m_armed = false;
            // The blocked read returns at once; the connection is gone.
            ::shutdown(m_fd, SHUT_RDWR);
        }
    }
}
