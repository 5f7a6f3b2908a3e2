#include "Bitacora.h"

#include "AppFolder.h"
#include "Messages.h"
#include "RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

std::function<QDateTime()>& testClock()
{
    static std::function<QDateTime()> now;
    return now;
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

// Appends bytes to the file, creating it; empty when they are on disk, else the reason. Every
// step is checked: a full disk shows only when the buffer is flushed.
QString appendTo(const QString& path, const QByteArray& bytes)
{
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
    QDir().mkpath(ActivityLog::dayFolder(stamp.date())); // a failure shows up at the open

    const RegionalFormat& format = RegionalFormat::current();
    const QString line = QStringLiteral("==> ") + format.formatDate(stamp.date()) +
                         QLatin1Char(' ') + format.formatTime(stamp.time()) +
                         QStringLiteral(" ==> ") + DescErr + QStringLiteral(" ==> ") + NombProg +
                         QStringLiteral(" ==>") + NomProced + QStringLiteral("\r\n");
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(line);

    QString reason = appendTo(path, bytes);
    if (reason.isEmpty())
        return;
    if (!failures().said) {
        failures().said = true;
        currentOperator().showMessage(QStringLiteral("Informacion"),
                                      QStringLiteral("No se encuentra el archivo de Bitacora") +
                                          QLatin1Char('\n') + path + QStringLiteral(": ") + reason,
                                      MessageIcon::Warning, false);
        // The operator may have freed the disk or the folder meanwhile.
        reason = appendTo(path, bytes);
        if (reason.isEmpty())
            return;
    }
    failures().dropped = true;
}
