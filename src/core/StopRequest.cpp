/*
 * Holds one process-wide stop flag and the signal behind it in atomics, so a handler can set them
 * while running code polls.
 */
#include "StopRequest.h"

#include <atomic>

namespace {

// Lock-free atomics are safe to touch from a signal handler.
std::atomic<bool> requested{false};
std::atomic<int> requestedBy{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

} // namespace

void StopRequest::request(int signal)
{
    // Stored before the releasing write of the flag, so whoever sees isRequested() true also reads
    // this signal's number.
    requestedBy.store(signal, std::memory_order_relaxed);
    requested.store(true, std::memory_order_release);
}

bool StopRequest::isRequested()
{
    return requested.load(std::memory_order_acquire);
}

int StopRequest::signal()
{
    return requestedBy.load(std::memory_order_relaxed);
}

void StopRequest::clear()
{
    requested.store(false, std::memory_order_release);
    requestedBy.store(0, std::memory_order_relaxed);
}
