#include "StopSignals.h"

#include "StopRequest.h"

#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class StopSignalsTest : public QObject
{
    Q_OBJECT

    // Runs body in a child process; how the child ended, as waitpid reports it.
    static int inChild(const std::function<void()>& body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            body();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

private Q_SLOTS:
    void cleanup()
    {
        StopSignals::uninstall();
        StopRequest::clear();
    }

    void aSignalDuringAStepAsksItToStop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void aSignalDuringAStepAsksItToStop()
    {
        QFETCH(int, signal);
        StopSignals::install();
        {
            StopSignals::StoppableStep step;
            std::raise(signal);
        }
        QVERIFY(StopRequest::isRequested());
        QCOMPARE(StopRequest::signal(), signal);
    }

    // Outside a save nothing is half-written: the program ends as the signal's default does,
    // also after another library put its own handler in place and reinstall() ran.
    void outsideAStepTheSignalEndsTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("overridden");
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGTERM after another handler") << SIGTERM << true;
    }
    void outsideAStepTheSignalEndsTheProgram()
    {
        QFETCH(int, signal);
        QFETCH(bool, overridden);
        const int status = inChild([&] {
            StopSignals::install();
            if (overridden) {
                std::signal(signal, SIG_IGN); // as a client library's own handler would swallow it
                StopSignals::reinstall();
            }
            std::raise(signal);
        });
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
    }

    // The window's way: the signal arrives as a byte on a pipe its event loop watches.
    void withAPipeTheSignalIsWrittenThere()
    {
        int fds[2];
        QCOMPARE(pipe2(fds, O_NONBLOCK), 0);
        StopSignals::install(fds[1]);
        std::raise(SIGTERM);
        char byte = 0;
        QCOMPARE(read(fds[0], &byte, 1), ssize_t(1));
        QCOMPARE(int(byte), SIGTERM);
        QVERIFY(!StopRequest::isRequested());
        StopSignals::uninstall();
        close(fds[0]);
        close(fds[1]);
    }
};

QTEST_GUILESS_MAIN(StopSignalsTest)
#include "StopSignalsTest.moc"
