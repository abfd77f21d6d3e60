#pragma once

#include "db/Connection.h"

// Rolls back on scope exit unless commit() was called: a multi-statement
// change is all or nothing. On SQLite the write lock is taken at the start,
// so a read-then-write inside cannot race another console.
class Transaction
{
public:
    explicit Transaction(Connection &connection) : m_connection(connection) { m_connection.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_connection.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_done = true;
        m_connection.commit();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &m_connection;
    bool m_done = false;
};
