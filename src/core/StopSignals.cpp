/*
 * Routes SIGINT and SIGTERM by the state at the moment they arrive. A notify descriptor comes
 * first, then a live StoppableStep, and with neither the signal's default action ends the process.
 */
#include "StopSignals.h"

#include "StopRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool> installed{false};
std::atomic<int> notifyFd{-1};
std::atomic<int> stoppableSteps{0};

constexpr int handledSignals[] = {SIGINT, SIGTERM};

void onSignal(int signal)
{
    const int fd = notifyFd.load();
    if (fd >= 0) {
        const char byte = char(signal);
        // The interrupted code may be about to read errno, which write() can overwrite.
        const int savedErrno = errno;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
        errno = savedErrno;
        return;
    }
    if (stoppableSteps.load() > 0) {
        StopRequest::request(signal);
        return;
    }
    // Nothing is half-written outside a save: end as the signal does by default. It is blocked
    // while this handler runs and ends the program once the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void setHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    // Each handled signal blocks the other too, so the handler is never interrupted by its
    // counterpart.
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals)
        sigaddset(&action.sa_mask, signal);
    // Lets interrupted system calls that support it resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

namespace StopSignals {

void install(int fd)
{
    // Set before the handlers go in, so the first signal already finds its descriptor.
    notifyFd.store(fd);
    installed.store(true);
    setHandlers();
}

void reinstall()
{
    if (installed.load())
        setHandlers();
}

void uninstall()
{
    installed.store(false);
    for (const int signal : handledSignals)
        std::signal(signal, SIG_DFL);
    notifyFd.store(-1);
}

StoppableStep::StoppableStep()
{
    // A count, not a flag: steps may overlap, and signals request a stop until the last one ends.
    ++stoppableSteps;
}

StoppableStep::~StoppableStep()
{
    --stoppableSteps;
}

} // namespace StopSignals
