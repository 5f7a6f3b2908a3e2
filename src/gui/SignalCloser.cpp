#include "SignalCloser.h"

#include "StopSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool s_closing = false;
} // namespace

bool SignalCloser::isClosing()
{
    return s_closing;
}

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
    s_closing = false; // the window it served is gone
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
    if (!any)
        return;
    s_closing = true;
    // The boxes open now, innermost first; each one's loop ends once this returns.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it would not close: nothing more to try
    }
    // During start-up the window is not shown yet: the start-up sees isClosing() and ends.
    if (m_window.isVisible())
        m_window.close();
}
