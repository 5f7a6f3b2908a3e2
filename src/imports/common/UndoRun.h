#pragma once

#include "ImportUndo.h"

#include <QString>
#include <QStringList>

class StoreConnection;

// One undo of a journaled import as the window and the CLI run it: the undo itself, then each
// row it kept logged with its reason and written, with the reason, to a workbook beside the
// log, "Deshacer_<id>_conservadas.xlsx" (an older one is set aside, as rejected rows are).
class UndoRun
{
public:
    UndoRun(StoreConnection& connection, int importId);

    ImportUndo& undo() { return m_undo; }
    // Runs the undo (ImportUndo::run) and reports the kept rows. Raises StoreError.
    void run();

    // "<table> <key>: <reason>", as each kept row is logged and named.
    static QString describe(const KeptRow& row);
    // The kept rows' workbook; empty when none was written (no kept rows, or it failed:
    // writeFailure() says why).
    const QString& keptWorkbook() const { return m_keptWorkbook; }
    const QString& writeFailure() const { return m_writeFailure; }
    // "Se deshicieron N registros de la importación I; M se conservaron.", as logged.
    QString summary() const;

private:
    void writeKept();

    ImportUndo m_undo;
    int m_importId;
    QString m_keptWorkbook;
    QString m_writeFailure;
};
