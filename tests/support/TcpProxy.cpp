/*
 * Runs a loopback TCP proxy in front of the PostgreSQL server on one background thread and breaks
 * connections on demand. The constructor binds a free loopback port and starts run(), which polls
 * a wake pipe, the listener and both ends of every link. accept() pairs each new workstation
 * socket with a fresh server connection, and forward() copies one read at a time and applies the
 * armed fault. Test threads arm faults under m_mutex and forward() consumes them on the proxy
 * thread; the flags read on both sides are atomics.
 */
#include "TcpProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace TestSupport {

namespace {

// A workstation's bytes beyond this are left unacknowledged once the proxy
// stops reading (the kernel keeps its smallest receive window).
constexpr int kSmallWindow = 1;

// Tries each address getaddrinfo returns until one connects, and gives -1 if resolution or every
// attempt fails. The connect blocks, so the proxy thread serves no other link meanwhile.
int connectTo(const QByteArray& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

} // namespace

// One workstation socket paired with its own server socket; run() closes both when the link ends.
struct TcpProxy::Link
{
    int client = -1, server = -1;
    // The workstation's message whose answer is to be lost has gone to the server.
    bool losingAnswer = false;
    // client is -1 once the workstation is cut off after a message that the
    // server goes on with.
};

TcpProxy::TcpProxy(const Connection::Params& server)
    : m_serverHost(server.host.toUtf8()), m_serverPort(server.port), m_params(server)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Taken over by every accepted connection.
    setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &kSmallWindow, sizeof kSmallWindow);
    // The port is left zero so the kernel picks a free one, which getsockname reads back into
    // m_port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failure leaves m_listener at -1, so listening() is false and no thread starts. The
    // destructor then closes only descriptors that are not -1.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(m_wake) != 0) {
        close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Only host and port change; the database, login and password stay the server's own.
    m_params.host = QStringLiteral("127.0.0.1");
    m_params.port = m_port;
    // The thread starts last, once every member that run() reads is set.
    m_thread = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    // m_stop is set before the byte is written, so a poll woken by the pipe ends the loop at once
    // instead of after its 200 ms timeout.
    m_stop = true;
    if (m_thread.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const auto written = write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int fd : {m_listener, m_wake[0], m_wake[1]})
        if (fd >= 0)
            close(fd);
}

Connection::Params TcpProxy::params() const
{
    return m_params;
}

// Each setter replaces any fault still armed, so only one is pending at a time.
void TcpProxy::loseAnswerTo(const QByteArray& text)
{
    std::lock_guard lock(m_mutex);
    m_fault = Fault::LoseAnswer;
    m_faultAt = text;
    m_faultPassing = 0;
}

void TcpProxy::cutAt(const QByteArray& text, int passing)
{
    std::lock_guard lock(m_mutex);
    m_fault = Fault::Cut;
    m_faultAt = text;
    m_faultPassing = passing;
}

void TcpProxy::cutAfter(const QByteArray& text, int passing)
{
    std::lock_guard lock(m_mutex);
    m_fault = Fault::CutAfter;
    m_faultAt = text;
    m_faultPassing = passing;
}

// run() copies the flag before each poll, so a poll already waiting still forwards what arrives
// during it.
void TcpProxy::stall()
{
    m_stalled = true;
}

void TcpProxy::run()
{
    std::vector<Link> links;
    while (!m_stop) {
        // Index 0 is the pipe and 1 the listener; link i has its client at 2+2i and its server at
        // 3+2i. The loop below relies on this layout. A link cut from its workstation adds fd -1,
        // which poll ignores, leaving revents 0.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        // Stalled, the links are not even watched: what comes stays where it is.
        const bool stalled = m_stalled;
        for (const Link& link : links)
            if (!stalled) {
                watched.push_back({link.client, POLLIN, 0});
                watched.push_back({link.server, POLLIN, 0});
            }
        // A poll error ends the loop, and the links still open are closed after it.
        if (poll(watched.data(), nfds_t(watched.size()), 200) < 0)
            break;
        // Stalled, new connections are still accepted and connected to the server, but nothing is
        // read, so data waits in the kernel.
        if (stalled) {
            if (watched[1].revents & POLLIN)
                accept(links);
            continue;
        }
        // Links go into a new vector, so the indices into watched stay valid during the loop. New
        // links are added only after it.
        std::vector<Link> kept;
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            const short fromClient = watched[2 + 2 * i].revents;
            const short fromServer = watched[3 + 2 * i].revents;
            bool alive = true;
            if (fromClient & (POLLIN | POLLHUP | POLLERR))
                alive = forward(link, true);
            if (alive && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                alive = forward(link, false);
            if (alive) {
                kept.push_back(link);
            } else {
                if (link.client >= 0)
                    close(link.client);
                close(link.server);
            }
        }
        links = std::move(kept);
        // A link accepted now has no entry in this round's watched; it is polled from the next
        // round.
        if (watched[1].revents & POLLIN)
            accept(links);
    }
    for (const Link& link : links) {
        if (link.client >= 0)
            close(link.client);
        close(link.server);
    }
}

void TcpProxy::accept(std::vector<Link>& links)
{
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0)
        return;
    // While refusing, no server connection is tried and the accepted socket is closed at once.
    const int server = m_refusing ? -1 : connectTo(m_serverHost, m_serverPort);
    if (server < 0) {
        close(client);
        return;
    }
    links.push_back({client, server, false});
}

// The fault text must lie within a single read of up to 64 KiB: text split across two reads is not
// matched.
bool TcpProxy::forward(Link& link, bool fromClient)
{
    char buffer[65536];
    const ssize_t got = read(fromClient ? link.client : link.server, buffer, sizeof buffer);
    // End of stream or an error ends the link, and run() closes both sockets.
    if (got <= 0)
        return false;
    if (!fromClient && link.losingAnswer) {
        // The server has answered: the answer goes nowhere and the workstation is cut off.
        m_faultDone = true;
        return false;
    }
    // The link stays open so the server can finish; its bytes are read and dropped until it
    // closes.
    if (!fromClient && link.client < 0)
        return true; // cut off from its workstation: the answer goes nowhere
    bool cutAfterSending = false;
    if (fromClient) {
        std::lock_guard lock(m_mutex);
        // The counter drops only on a match. With cutAt(text, 2) the counts are 2→1 and 1→0, so
        // two matches pass, and the third (0) fires.
        if (m_fault != Fault::None && QByteArray::fromRawData(buffer, got).contains(m_faultAt) &&
            m_faultPassing-- <= 0) {
            // The fault is disarmed as it fires, so it acts on one message only.
            const Fault fault = std::exchange(m_fault, Fault::None);
            if (fault == Fault::Cut) {
                m_faultDone = true;
                // The bytes are never sent, and run() closes both ends.
                return false;
            }
            cutAfterSending = fault == Fault::CutAfter;
            link.losingAnswer = fault == Fault::LoseAnswer;
        }
    }
    const int to = fromClient ? link.server : link.client;
    for (ssize_t sent = 0; sent < got;) {
        // send may write only part of the data, so the loop repeats until all is sent.
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
        const ssize_t now = send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
        if (now <= 0)
            return false;
        sent += now;
    }
    if (cutAfterSending) {
        // The server keeps its end until it has finished and closes it.
        close(link.client);
        link.client = -1;
        m_faultDone = true;
    }
    return true;
}

} // namespace TestSupport
