#pragma once

#include <atomic>
#include <thread>
#include <vector>

// A TCP proxy on 127.0.0.1 that stands for a network between this program and a database
// server: every chunk it forwards, either way, waits half the round trip first. A thread per
// direction of each connection; what it forwards is counted, so a run can tell the requests that
// really crossed.
class DelayProxy
{
public:
    DelayProxy(int targetPort, int roundTripMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return m_port; }
    // Chunks forwarded towards the server: about one per request that waited for an answer.
    long requests() const { return m_requests; }

private:
    void accept();
    void pump(int from, int to, bool towardsServer);

    int m_targetPort;
    int m_delayUs;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<long> m_requests{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_pumps;
    std::vector<int> m_sockets;
};
