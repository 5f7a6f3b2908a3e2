#pragma once

// SIGINT and SIGTERM as the programs want them. The Firebird client puts handlers of its own in
// place when it first attaches (on Ctrl+C they cut every connection, and the program carries on
// without its store), so ours go back in after every attach: StoreConnection calls reinstall()
// once it has attached.
namespace StopSignals {

// Installs the handlers for the rest of the process. With notifyFd >= 0 each signal is written
// there as one byte holding its number (the window reads it in its event loop). Otherwise a
// signal while a StoppableStep lives requests a stop (StopRequest) and ends nothing itself; any
// other signal ends the program at once, as it would by default.
void install(int notifyFd = -1);
// Puts the handlers back after a library replaced them; nothing when install() never ran.
void reinstall();
// The default actions again, and no more reinstall(); for whoever installed with a notifyFd
// that is about to close.
void uninstall();

// Marks a save or verification running in the CLI: a signal then stops it at the next record
// boundary instead of ending the program mid-record.
class StoppableStep
{
public:
    StoppableStep();
    ~StoppableStep();
    StoppableStep(const StoppableStep&) = delete;
    StoppableStep& operator=(const StoppableStep&) = delete;
};

} // namespace StopSignals
