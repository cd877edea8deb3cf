#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.beginLevel();
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_connection.rollbackLevel();
    } catch (const DbError&) {
        // The server is gone or already ended the transaction; nothing stays written.
    }
}

void Transaction::commit()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.commitLevel();
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.rollbackLevel();
}
