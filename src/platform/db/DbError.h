#pragma once

#include "platform/text/AppError.h"

// A failure reported by the database or by the dataset layer; the text is
// the server's reason (or the layer's own) and is shown to the user as is.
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
    };

    explicit DbError(QString text, Cause cause = Cause::Statement)
        : AppError(std::move(text)), m_cause(cause)
    {}
    Cause cause() const noexcept { return m_cause; }
    // Whether the work failed for a reason outside it, so that running it again may succeed.
    bool interrupted() const noexcept { return m_cause != Cause::Statement; }

private:
    Cause m_cause;
};
