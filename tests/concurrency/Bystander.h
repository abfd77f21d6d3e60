#pragma once

#include "db/Command.h"
#include "db/Connection.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

// Runs `act` on a connection of its own once `ready` finds a row, in a thread,
// as another console or the administrator would.
class Bystander
{
public:
    Bystander(const QString &cs, const QString &ready, std::function<void(Command &)> act)
        : m_thread([=] {
              Connection c;
              c.setConnectionString(cs);
              c.open();
              Command cmd(c);
              for (int i = 0; i < 2000 && !m_stop; ++i) {
                  if (cmd.selectValue(ready).isValid()) {
                      act(cmd);
                      m_acted = true;
                      return;
                  }
                  QThread::msleep(5);
              }
          })
    {
    }
    ~Bystander() { join(); }
    void join()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool acted() const { return m_acted; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_acted{false};
    std::thread m_thread;
};
