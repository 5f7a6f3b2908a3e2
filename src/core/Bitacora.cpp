#include "Bitacora.h"

#include "AppFolder.h"
#include "Messages.h"
#include "RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <algorithm>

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

// The text with line breaks and other control characters written as escapes (\r, \n, \t,
// \xNN, \uNNNN), so that a logged cell can never end its line and write one of its own.
QString escapedControls(const QString& text)
{
    auto isControl = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    };
    if (std::none_of(text.cbegin(), text.cend(), [&](QChar c) { return isControl(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(u))
            out += c;
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u <= 0xFF)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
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
                         QStringLiteral(" ==> ") + escapedControls(textPrefix() + DescErr) +
                         QStringLiteral(" ==> ") + escapedControls(NombProg) +
                         QStringLiteral(" ==>") + escapedControls(NomProced) +
                         QStringLiteral("\r\n");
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
