#pragma once

#include "Messages.h"

#include <QString>
#include <QTemporaryDir>

class StagingTable;
class StoreConnection;

// A demo store in a temporary folder that stands for the program's, with zentaflo.ini naming
// it; a benchmark starts a session on it, or hands the folder to a child process.
class BenchStore
{
public:
    BenchStore();

    QString database() const { return m_database; }
    QString folder() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QString m_database;
};

// Stages a product of the demo layout: catalogue names as given, valid numbers.
void stageProduct(StagingTable& table, const QString& key, const QString& description,
                  const QString& group, const QString& division, const QString& brand,
                  const QString& location, const QString& satCode);

// The numbers 1..count as a derived table "n" with a column "i": six crossed tables of digits,
// so that one statement grows the store by up to a million rows.
QString numbers(int count);

// Runs one statement and commits it.
void execAndCommit(StoreConnection& connection, const QString& sql);

// The integer a one-value select returns.
int scalar(StoreConnection& connection, const char* sql);

// Prints each box's text, so that a run shows what the operator would have been told.
class PrintingOperator : public OperatorInterface
{
public:
    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    void setBusy(bool) override {}
    void processEvents() override {}
};
