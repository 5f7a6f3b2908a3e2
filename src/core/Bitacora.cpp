#include "Bitacora.h"

#include "AppFolder.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "VisibleText.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::function<QDateTime()>& testClock()
{
    static std::function<QDateTime()> now;
    return now;
}

QString& textPrefix()
{
    static QString prefix;
    return prefix;
}

QDateTime now()
{
    return testClock() ? testClock()() : QDateTime::currentDateTime();
}

struct Failures
{
    bool said = false;    // the box has been shown in this run
    bool dropped = false; // an entry has been lost in this run
};

Failures& failures()
{
    static Failures state;
    return state;
}

#ifdef Q_OS_WIN
// Appends bytes to the file, creating it; empty when they are on disk, else the reason.
QString appendTo(const QString& path, const QString& folder, const QByteArray& bytes)
{
    QDir().mkpath(folder); // a failure shows up at the open
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return QString();
}
#else
// The day's file stays open from line to line: a load that logs every row would otherwise make
// sure of the folder and open the file 100,000 times. Every line still goes straight to the
// file, so none waits in memory for a crash to lose it; the file is opened again whenever its
// path names another file (a new day or folder, a log removed or moved meanwhile).
class OpenLog
{
public:
    ~OpenLog() { close(); }

    // Appends bytes to the file, creating it; empty when they are written, else the reason.
    // Every step is checked: a full disk shows only at the write. The file is opened in append
    // mode by the system rather than by seeking to its end, so a log that is a device (a full
    // one, a pipe) fails with its own reason and no warning of Qt's for every line.
    QString append(const QString& path, const QString& folder, const QByteArray& bytes)
    {
        std::lock_guard lock(m_mutex);
        const QByteArray name = QFile::encodeName(path);
        if (m_fd >= 0 && (name != m_name || !stillNamed(name)))
            close();
        if (m_fd < 0) {
            QDir().mkpath(folder); // a failure shows up at the open
            m_fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
            if (m_fd < 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            m_name = name;
        }
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n =
                ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                close();
                return QString::fromLocal8Bit(std::strerror(error));
            }
            written += n;
        }
        return QString();
    }

private:
    bool stillNamed(const QByteArray& name) const
    {
        struct stat named, open;
        return ::stat(name.constData(), &named) == 0 && ::fstat(m_fd, &open) == 0 &&
               named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_name.clear();
    }

    std::mutex m_mutex;
    int m_fd = -1;
    QByteArray m_name;
};

QString appendTo(const QString& path, const QString& folder, const QByteArray& bytes)
{
    static OpenLog log;
    return log.append(path, folder, bytes);
}
#endif

} // namespace

namespace ActivityLog {

QString dayFolder(const QDate& day)
{
    return AppFolder::filePath(
        QStringLiteral("LogTrevasol/%1/%2/%3").arg(day.year()).arg(day.month()).arg(day.day()));
}

QString filePath(const QDate& day)
{
    return dayFolder(day) + QStringLiteral("/Bitacora_%1_%2_%3.txt")
                                .arg(day.day())
                                .arg(day.month())
                                .arg(day.year(), 4, 10, QLatin1Char('0'));
}

void setClock(std::function<QDateTime()> clockFunction)
{
    testClock() = std::move(clockFunction);
}

void setTextPrefix(const QString& prefix)
{
    textPrefix() = prefix;
}

bool entriesDropped()
{
    return failures().dropped;
}

void resetFailures()
{
    failures() = Failures();
}

} // namespace ActivityLog

void Bitacora(const QString& DescErr, const QString& NombProg, const QString& NomProced)
{
    const QDateTime stamp = now();
    const QString path = ActivityLog::filePath(stamp.date());
    const QString folder = ActivityLog::dayFolder(stamp.date());

    const RegionalFormat& format = RegionalFormat::current();
    const QString line = QStringLiteral("==> ") + format.formatDate(stamp.date()) +
                         QLatin1Char(' ') + format.formatTime(stamp.time()) +
                         QStringLiteral(" ==> ") + VisibleText::escaped(textPrefix() + DescErr) +
                         QStringLiteral(" ==> ") + VisibleText::escaped(NombProg) +
                         QStringLiteral(" ==>") + VisibleText::escaped(NomProced) +
                         QStringLiteral("\r\n");
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(line);

    QString reason = appendTo(path, folder, bytes);
    if (reason.isEmpty())
        return;
    if (!failures().said) {
        failures().said = true;
        currentOperator().showMessageWithReason(
            QStringLiteral("Informacion"), QStringLiteral("No se encuentra el archivo de Bitacora"),
            path + QStringLiteral(": ") + reason, MessageIcon::Warning, false);
        // The operator may have freed the disk or the folder meanwhile.
        reason = appendTo(path, folder, bytes);
        if (reason.isEmpty())
            return;
    }
    failures().dropped = true;
}
