#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"

namespace {

thread_local int openOutermost = 0;

} // namespace

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.beginLevel();
    m_outermost = m_connection.transactionDepth() == 1;
    if (m_outermost)
        ++openOutermost;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    ended();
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
    ended();
    try {
        m_connection.commitLevel();
    } catch (const DbError&) {
        // A commit the server refused or never got leaves the level open on
        // this side: it goes back, so that later work starts clean.
        try {
            m_connection.rollbackLevel();
        } catch (const DbError&) {
            // The server is gone: it ended the transaction itself.
        }
        throw;
    }
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    ended();
    m_connection.rollbackLevel();
}

int Transaction::openOnThisThread()
{
    return openOutermost;
}

void Transaction::ended()
{
    m_open = false;
    if (m_outermost)
        --openOutermost;
}
