// Reads each small hostile workbook (files that expand past the readers' limits) in a child
// process whose address space is limited to 1.5 GB, and prints per file its size, the message
// it gave, the time it took and the child's peak resident memory.
// Usage: bench_hostile_input
#include "HostileWorkbooks.h"
#include "Sheet.h"
#include "TrevasolError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome
{
    QString message;
    double seconds = 0;
    long peakKilobytes = 0;
    int status = 0;
};

// Runs the read in a child; its message comes back through a pipe.
Outcome readInChild(const QString& path)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {QStringLiteral("pipe failed")};
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const rlim_t limit = rlim_t(1536) << 20;
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        QByteArray message;
        try {
            const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(path);
            message = "leída: " + QByteArray::number(sheet->lastRow()) + " filas";
        } catch (const TrevasolError& error) {
            message = (error.className() + QStringLiteral(": ") + error.message()).toUtf8();
        }
        [[maybe_unused]] const ssize_t written =
            write(channel[1], message.constData(), size_t(message.size()));
        _exit(0);
    }
    close(channel[1]);
    QByteArray message;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Outcome outcome;
    outcome.seconds = double(timer.nsecsElapsed()) / 1e9;
    outcome.message = QString::fromUtf8(message);
    outcome.peakKilobytes = usage.ru_maxrss;
    outcome.status = status;
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    std::printf("%-30s %9s %8s %9s  %s\n", "archivo", "bytes", "segundos", "pico MB", "mensaje");
    int failures = 0;
    for (const HostileWorkbooks::Case& hostile : HostileWorkbooks::cases()) {
        const QString path = HostileWorkbooks::write(hostile, folder.path());
        const Outcome outcome = readInChild(path);
        const bool clean = WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0 &&
                           outcome.message.contains(hostile.expected);
        failures += clean ? 0 : 1;
        std::printf("%-30s %9lld %8.2f %9.1f  %s%s\n", qPrintable(hostile.name),
                    QFileInfo(path).size(), outcome.seconds, double(outcome.peakKilobytes) / 1024,
                    clean ? "" : "FALLA ", qPrintable(outcome.message));
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
