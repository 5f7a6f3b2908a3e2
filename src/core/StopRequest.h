#pragma once

// The operator's request to end the running save or verification at its next record boundary:
// Ctrl+C or SIGTERM in the CLI, or the window closing. Process-wide; request() is
// async-signal-safe, so a signal handler may call it.
class StopRequest
{
public:
    // signal: the one that asked (SIGINT, SIGTERM), 0 when the window asks.
    static void request(int signal = 0);
    static bool isRequested();
    // The signal of the request, 0 when none asked or the window did.
    static int signal();
    static void clear();
};
