/*
 * Listens on a loopback port the system picks and relays each accepted connection to the target
 * port, holding chunks back to imitate network delay. One thread accepts clients and starts two
 * pumps per connection, one each way. The descriptors and pump threads stay in shared vectors
 * until the destructor, which stops the acceptor before it walks them.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Turns off Nagle's algorithm, which could hold small writes back and add a wait beyond the
// configured one.
void noDelay(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

// Half a round trip in microseconds is the milliseconds times 500: 20 ms gives 10,000 us each way.
// If the setup of the listener fails, the port stays 0 and no acceptor starts.
DelayProxy::DelayProxy(int targetPort, int roundTripMs)
    : m_targetPort(targetPort), m_delayUs(roundTripMs * 500)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 8) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accept(); });
}

DelayProxy::~DelayProxy()
{
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    if (m_acceptor.joinable())
        m_acceptor.join();
    // With the acceptor joined, nothing adds to the vectors any more; the shutdown wakes pumps
    // blocked in recv.
    for (int socket : m_sockets)
        shutdown(socket, SHUT_RDWR);
    for (std::thread& pump : m_pumps)
        pump.join();
    // Closed only after the joins, so no pump can use a descriptor number the system has handed
    // out again.
    for (int socket : m_sockets)
        close(socket);
}

void DelayProxy::accept()
{
    for (;;) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0 || m_stopping)
            return;
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in target = loopback(m_targetPort);
        if (connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            close(server);
            close(client);
            continue;
        }
        noDelay(client);
        noDelay(server);
        m_sockets.push_back(client);
        m_sockets.push_back(server);
        m_pumps.emplace_back([this, client, server] { pump(client, server, true); });
        m_pumps.emplace_back([this, client, server] { pump(server, client, false); });
    }
}

void DelayProxy::pump(int from, int to, bool towardsServer)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = recv(from, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        if (towardsServer)
            ++m_requests;
        if (m_delayUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(m_delayUs));
        // A send may take only part of the chunk, so the rest is offered again.
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = send(to, buffer + sent, std::size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    // Passes the end of the stream on while the opposite direction can still carry data.
    shutdown(to, SHUT_WR);
}
