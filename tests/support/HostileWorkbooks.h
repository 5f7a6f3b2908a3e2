#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small workbooks that expand far past the readers' limits when read: the files a careless or
// hostile user could hand to Buscar. Shared by the workbook tests and the hostile-input
// benchmark, so both measure the same table.
namespace HostileWorkbooks {

struct Case
{
    QString name;     // also the file name, with its extension
    QString expected; // a part of the clear message reading it must give
};

// The table of cases, each written by write().
QList<Case> cases();

// Writes the case's file into folder and returns its path; empty when it cannot be written.
QString write(const Case& hostile, const QString& folder);

} // namespace HostileWorkbooks
