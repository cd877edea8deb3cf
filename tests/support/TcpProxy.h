#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

namespace TestSupport {

// The network between a workstation and its PostgreSQL server, as a proxy on
// a loopback port of the test's own: it forwards every connection to the
// server until told to fail in one of the ways a network or a server fails.
class TcpProxy
{
public:
    explicit TcpProxy(const Connection::Params& server);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    bool listening() const { return m_listener >= 0; }
    // The server's parameters with the proxy in its place.
    Connection::Params params() const;
    // The next message of a workstation that contains `text` reaches the
    // server; the server's answer to it never reaches the workstation, whose
    // connection is cut as soon as that answer has come.
    void loseAnswerTo(const QByteArray& text);
    // The next message of a workstation that contains `text` never reaches
    // the server: the connection is cut instead, and the server ends the
    // session. The first `passing` such messages go through untouched.
    void cutAt(const QByteArray& text, int passing = 0);
    // The next message of a workstation that contains `text` reaches the
    // server, and the connection is cut as soon as it has: the server goes
    // on with it (a COMMIT the server is still finishing), its answer has
    // nowhere to go. The first `passing` such messages go through untouched.
    void cutAfter(const QByteArray& text, int passing = 0);
    // While refusing, a new connection is closed as soon as it is made (a
    // server that cannot be reached).
    void refuse(bool refusing) { m_refusing = refusing; }
    // From now on nothing more is forwarded either way and nothing more is
    // taken from the workstations (a cable pulled): what a workstation
    // sends stays unacknowledged once the proxy's small window is full.
    void stall();
    // Whether the fault told happened.
    bool faultDone() const { return m_faultDone; }

private:
    struct Link;
    void run();
    void accept(std::vector<Link>& links);
    // Moves what one end sent to the other; false when the link ends.
    bool forward(Link& link, bool fromClient);

    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    QByteArray m_serverHost;
    int m_serverPort = 0;
    Connection::Params m_params;
    std::mutex m_mutex;
    enum class Fault
    {
        None,
        LoseAnswer,
        Cut,
        CutAfter
    };
    Fault m_fault = Fault::None;
    QByteArray m_faultAt;
    int m_faultPassing = 0; // messages holding m_faultAt still let through
    std::atomic<bool> m_stalled{false}, m_refusing{false}, m_faultDone{false}, m_stop{false};
    std::thread m_thread;
};

} // namespace TestSupport
