#pragma once

#include <QJsonObject>
#include <QString>

// Runs a Python script that reads a workbook with xlrd, for the tests that check what another
// program sees in what we write.
namespace XlrdScript {

// The python3 that has xlrd; empty when none has it.
QString python();
// Runs script with the workbook's path as sys.argv[1] and returns the JSON object it printed;
// when it fails, error gets what it said and the result is empty.
QJsonObject run(const QString& script, const QString& path, QString& error);

} // namespace XlrdScript
