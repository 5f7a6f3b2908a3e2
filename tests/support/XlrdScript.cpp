/*
 * Runs Python as a child process for the workbook tests. One function looks for an interpreter
 * that can import xlrd; the other hands it a script and parses what it prints as JSON.
 */
#include "XlrdScript.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

namespace XlrdScript {

QString python()
{
    for (const QString& candidate :
         {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            return candidate;
        }
    }
    return {};
}

QJsonObject run(const QString& script, const QString& path, QString& error)
{
    QProcess xlrd;
    xlrd.start(python(), {QStringLiteral("-c"), script, path});
    // A timeout may leave standard error empty; the fixed message then ensures this branch still
    // gives a reason.
    if (!xlrd.waitForFinished(60000) || xlrd.exitCode() != 0) {
        error = QString::fromUtf8(xlrd.readAllStandardError());
        if (error.isEmpty())
            error = QStringLiteral("python3 with xlrd did not finish");
        return {};
    }
    error.clear();
    return QJsonDocument::fromJson(xlrd.readAllStandardOutput()).object();
}

} // namespace XlrdScript
