#include "TerminalPrompt.h"

#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

QString readLine(bool echo)
{
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal && !echo) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal && !echo) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return line;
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
        credentials.password = readLine(false);
    }
    return credentials;
}
