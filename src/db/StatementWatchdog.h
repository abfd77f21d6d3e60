#pragma once

#include <QSqlDatabase>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Gives up on a server that stops answering in the middle of a statement. The
// server's own statement timeout cannot help when the server itself hangs, so
// a thread of ours closes the socket once a statement runs past its limit;
// the waiting call then fails at once and the user is told.
class StatementWatchdog
{
public:
    StatementWatchdog() = default;
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog &) = delete;
    StatementWatchdog &operator=(const StatementWatchdog &) = delete;

    // Watches the server connection of db (PostgreSQL only) with this limit.
    void attach(const QSqlDatabase &db, int seconds);
    void detach();
    int seconds() const { return m_seconds; }

    void arm();
    void disarm();
    // Whether the last statement was given up on.
    bool fired() const { return m_fired; }

    // Arms for the lifetime of a scope.
    class Scope
    {
    public:
        explicit Scope(StatementWatchdog &dog) : m_dog(dog) { m_dog.arm(); }
        ~Scope() { m_dog.disarm(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        StatementWatchdog &m_dog;
    };

private:
    void watch();

    int m_fd = -1;
    int m_seconds = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_fired{false};
};
