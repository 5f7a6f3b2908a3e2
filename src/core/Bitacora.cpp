#include "Bitacora.h"

#include "AppFolder.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "TrevasolError.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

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

} // namespace ActivityLog

void Bitacora(const QString& DescErr, const QString& NombProg, const QString& NomProced)
{
    const QDateTime stamp = now();
    const QString folder = ActivityLog::dayFolder(stamp.date());
    const QString path = ActivityLog::filePath(stamp.date());
    QDir().mkpath(folder); // a failure shows up when the file cannot be created

    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly))
            throw InputOutputError(
                QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, file.errorString()));
        file.close();
    }

    const RegionalFormat& format = RegionalFormat::current();
    const QString line = QStringLiteral("==> ") + format.formatDate(stamp.date()) +
                         QLatin1Char(' ') + format.formatTime(stamp.time()) +
                         QStringLiteral(" ==> ") + textPrefix() + DescErr +
                         QStringLiteral(" ==> ") + NombProg + QStringLiteral(" ==>") + NomProced +
                         QStringLiteral("\r\n");
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(line);

    for (int attempt = 1; attempt <= ActivityLog::openAttempts; ++attempt) {
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(bytes);
            file.close();
            return;
        }
        currentOperator().showMessage(QStringLiteral("Informacion"),
                                      QStringLiteral("No se encuentra el archivo de Bitacora"),
                                      MessageIcon::Information, false);
    }
    // Still closed after the last attempt: the entry is dropped, the caller goes on.
}
