#pragma once

#include <QString>

class ImportWorkflow;

// Journals one Verificar or Guardar of a tab for as long as it lives (ImportJournal): begins
// the import's entry, and when the step ends writes its counts (records saved, rows refused,
// rows rejected), its state and its rejected-rows workbook. A Verificar that created nothing
// leaves no entry; a Guardar always does. Nothing of a simulation is journaled.
class JournaledStep
{
public:
    JournaledStep(ImportWorkflow& workflow, const QString& step);
    ~JournaledStep();
    JournaledStep(const JournaledStep&) = delete;
    JournaledStep& operator=(const JournaledStep&) = delete;

    // The step reached its end; refused: the rows the store turned away.
    void succeeded(int refused)
    {
        m_succeeded = true;
        m_refused = refused;
    }

private:
    ImportWorkflow& m_workflow;
    QString m_step;
    int m_committedBefore = 0;
    bool m_succeeded = false;
    int m_refused = 0;
};
