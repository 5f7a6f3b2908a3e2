#pragma once

#include "ImportJournal.h"

#include <QDialog>
#include <QList>

class ImportSession;
class QPushButton;
class QTableWidget;

// "Historial": the journaled imports, newest first, with their file, counts and state. The
// selected one's rejected-rows workbook opens when it still exists, and the import can be undone
// after a confirmation that says, per table, what is removed and what restored.
class HistoryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryDialog(ImportSession& session, QWidget* parent = nullptr);

    // Reads the history again.
    void refresh();

private:
    const JournalImport* selected() const;
    void selectionChanged();
    void openRejected();
    void undoSelected();

    ImportSession& m_session;
    QList<JournalImport> m_imports;
    QTableWidget* m_table = nullptr;
    QPushButton* m_openRejected = nullptr;
    QPushButton* m_undo = nullptr;
};
