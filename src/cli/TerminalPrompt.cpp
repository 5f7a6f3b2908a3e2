#include "TerminalPrompt.h"

#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal as it was before the echo went off, and what each signal did before; both read by
// the signal handler, so plain statics.
termios typedSettings;
termios quietSettings;
struct sigaction previousActions[std::size(endingSignals)];

// A signal while the password is typed gives the terminal its echo back before it takes its
// usual course, so a Ctrl+C does not leave the shell typing blind. If the program carries on, the
// echo goes off again.
void onSignalWhileQuiet(int signal)
{
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &typedSettings);
    std::size_t i = 0;
    while (endingSignals[i] != signal)
        ++i;
    const struct sigaction& previous = previousActions[i];
    if (previous.sa_handler == SIG_DFL) {
        sigaction(signal, &previous, nullptr);
        raise(signal); // blocked until this handler returns, then it ends the program
    } else if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, nullptr, nullptr);
    } else {
        previous.sa_handler(signal);
    }
    // A handler that ends the program by default raises the signal again as it returns.
    sigset_t pending;
    struct sigaction now = {};
    const bool ending = sigpending(&pending) == 0 && sigismember(&pending, signal) == 1 &&
                        sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
    if (!ending)
        tcsetattr(STDIN_FILENO, TCSANOW, &quietSettings);
    errno = savedErrno;
}

// The terminal's echo off for the life of the object, and back however the reading ends.
class EchoOff
{
public:
    EchoOff()
    {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &typedSettings) != 0)
            return;
        quietSettings = typedSettings;
        quietSettings.c_lflag &= ~tcflag_t(ECHO);
        struct sigaction action = {};
        action.sa_handler = onSignalWhileQuiet;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
            sigaction(endingSignals[i], nullptr, &previousActions[i]);
            // An ignored signal (nohup) stays ignored.
            if (previousActions[i].sa_handler != SIG_IGN)
                sigaction(endingSignals[i], &action, nullptr);
        }
        m_active = true;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quietSettings);
    }
    ~EchoOff()
    {
        if (!m_active)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &typedSettings);
        for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
            if (previousActions[i].sa_handler != SIG_IGN)
                sigaction(endingSignals[i], &previousActions[i], nullptr);
        }
        std::fputs("\n", stderr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_active = false;
};

QString readPassword()
{
    const EchoOff quiet;
    QTextStream in(stdin);
    return in.readLine();
}

} // namespace

Credentials promptTerminalCredentials(const QString& databaseName)
{
    Credentials credentials = credentialsFromEnvironment();
    if (credentials.password.isEmpty() && isatty(STDIN_FILENO)) {
        const QByteArray prompt = QStringLiteral("Contraseña de %1 para %2: ")
                                      .arg(credentials.userName, databaseName)
                                      .toLocal8Bit();
        std::fputs(prompt.constData(), stderr);
        std::fflush(stderr);
        credentials.password = readPassword();
    }
    return credentials;
}
