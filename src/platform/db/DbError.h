#pragma once

#include "platform/text/AppError.h"

// A failure reported by the database or by the dataset layer; the text is
// the server's reason (or the layer's own) and is shown to the user as is,
// unless the caller says in words what happened (saying).
// Where the work itself was not at fault (the server went away, broke the
// statement off, or another workstation held the write lock too long) the
// text says so in words and the cause tells the caller that the same work
// may succeed when tried again.
class DbError : public AppError
{
public:
    enum class Cause
    {
        Statement,      // the statement's own failure, with the server's reason
        LockWait,       // another workstation's write outlasted the wait for the write lock
        Interrupted,    // the server cancelled the statement or broke off the transaction
        ConnectionLost, // the connection to the server is gone
        // The connection was lost while the server committed, and what it did
        // could not be learned: the work may be saved. Running it again
        // unchecked could save it twice.
        OutcomeUnknown,
    };

    explicit DbError(QString text, Cause cause = Cause::Statement)
        : AppError(std::move(text)), m_cause(cause)
    {}
    // A statement the server refused: its text is the server's reason.
    static DbError fromServer(const QString& reason)
    {
        DbError error(reason);
        error.m_serverText = reason;
        return error;
    }
    Cause cause() const noexcept { return m_cause; }
    // The server's own words when it refused the statement; empty for the
    // layer's own errors, whose texts are in the program's words.
    const QString& serverText() const noexcept { return m_serverText; }
    // The text to show: the layer's own as it is; for a statement the server
    // refused, `words` (what happened, in the program's words) and the
    // server's message as a line of detail below them.
    QString saying(const QString& words) const
    {
        return m_serverText.isEmpty() ? text() : words + detailLine();
    }
    // "\n" and the server's message, named as the server's; empty without one.
    QString detailLine() const
    {
        return m_serverText.isEmpty() ? QString()
                                      : QStringLiteral("\nВідповідь сервера: ") + m_serverText;
    }
    // Whether the work failed for a reason outside it and left nothing
    // behind, so that running it again may succeed.
    bool interrupted() const noexcept
    {
        return m_cause != Cause::Statement && m_cause != Cause::OutcomeUnknown;
    }

private:
    Cause m_cause;
    QString m_serverText;
};
