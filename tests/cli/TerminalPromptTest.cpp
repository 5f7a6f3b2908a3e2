#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// trevasol-cli asks for a server password on its terminal with the echo off. A signal while it
// waits ends the program as before, and the terminal echoes again afterwards.
class TerminalPromptTest : public QObject
{
    Q_OBJECT

    static bool echoes(int terminal)
    {
        termios settings{};
        return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

    // trevasol-cli estado on a new pseudo-terminal, for a server database, with no password in
    // the environment; returns once it waits for the password with the echo off.
    static pid_t startAtThePrompt(const QTemporaryDir& dir, int& terminal, QByteArray& said)
    {
        QFile ini(dir.filePath(QStringLiteral("zentaflo.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return -1;
        // Port 1 of this machine: nothing listens there, so a typed password fails quickly.
        ini.write("[Base_Datos]\r\nRuta=localhost/1:/srv/tienda.fdb\r\n");
        ini.close();
        // Everything the child needs is made before the fork: it only executes the program.
        const QByteArray folder = QFile::encodeName(dir.path());
        const char* arguments[] = {"trevasol-cli", "--carpeta", folder.constData(), "estado",
                                   nullptr};
        std::vector<char*> environment;
        for (char** variable = environ; *variable; ++variable) {
            if (!QByteArray(*variable).startsWith("TREVASOL_CLAVE="))
                environment.push_back(*variable);
        }
        environment.push_back(nullptr);
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            execve(TREVASOL_CLI, const_cast<char* const*>(arguments), environment.data());
            _exit(127);
        }
        const QDeadlineTimer deadline(60000);
        while (child > 0 && !(said.contains("Contrase") && !echoes(terminal)) &&
               !deadline.hasExpired())
            drain(terminal, said, 50);
        return child;
    }

    // Reads what the terminal has to say, waiting up to timeoutMs for it; the child never blocks
    // on a full terminal.
    static bool drain(int terminal, QByteArray& said, int timeoutMs)
    {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        said.append(buffer, n);
        return true;
    }

private Q_SLOTS:
    void aSignalAtThePasswordPromptGivesTheEchoBack_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("hang-up") << SIGHUP;
    }

    void aSignalAtThePasswordPromptGivesTheEchoBack()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        int terminal = -1;
        QByteArray said;
        const pid_t child = startAtThePrompt(dir, terminal, said);
        QVERIFY(child > 0);
        QVERIFY2(said.contains("Contrase"), said.constData());
        QVERIFY(!echoes(terminal));

        QCOMPARE(kill(child, signal), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        QVERIFY(echoes(terminal));
        close(terminal);
    }

    // The password typed is never shown, and the run goes on with it.
    void theTypedPasswordIsNotShown()
    {
        QTemporaryDir dir;
        int terminal = -1;
        QByteArray said;
        const pid_t child = startAtThePrompt(dir, terminal, said);
        QVERIFY(child > 0);
        QVERIFY(!echoes(terminal));
        const QByteArray typed = "Clave-Secreta-4821\n";
        QCOMPARE(write(terminal, typed.constData(), size_t(typed.size())), typed.size());
        while (drain(terminal, said, 5000)) {
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3); // nothing answers on port 1
        QVERIFY2(!said.contains("Clave-Secreta"), said.constData());
        QVERIFY2(said.contains("No fue posible conectarse"), said.constData());
        close(terminal);
    }
};

QTEST_GUILESS_MAIN(TerminalPromptTest)
#include "TerminalPromptTest.moc"
