#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

// SIGTERM and SIGINT close the window as the operator's close does (a save or verification
// running then ends at its next record boundary), whatever box or dialog is open: each is
// closed as if cancelled, and no new one is shown from then on. A signal handler may do next
// to nothing, so it writes the signal to a pipe that the event loop (a box's own included)
// reads here.
class SignalCloser : public QObject
{
    Q_OBJECT

public:
    explicit SignalCloser(QWidget& window);
    ~SignalCloser() override;

    // A signal asked the program to end: boxes and dialogs answer at once as if cancelled.
    static bool isClosing();

private:
    void readSignals();

    QWidget& m_window;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};
