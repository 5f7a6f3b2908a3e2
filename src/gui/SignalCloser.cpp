#include "SignalCloser.h"

#include "StopSignals.h"

#include <QSocketNotifier>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

SignalCloser::SignalCloser(QWidget& window) : QObject(&window), m_window(window)
{
    if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return; // the signals keep their default action: they end the program
    }
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalCloser::readSignals);
    StopSignals::install(m_pipe[1]);
}

SignalCloser::~SignalCloser()
{
    if (m_pipe[0] < 0)
        return;
    StopSignals::uninstall();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void SignalCloser::readSignals()
{
    char bytes[16];
    bool any = false;
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        m_window.close();
}
