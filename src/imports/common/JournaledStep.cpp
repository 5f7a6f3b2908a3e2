/*
 * Ties a journal entry to the lifetime of an object: the constructor opens it and the destructor
 * closes it. A step left by an early return or an exception, without succeeded() being called, is
 * therefore still closed, as "fallida".
 */
#include "JournaledStep.h"

#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportWorkflow.h"
#include "StopRequest.h"
#include "StoreError.h"

JournaledStep::JournaledStep(ImportWorkflow& workflow, const QString& step)
    : m_workflow(workflow), m_step(step)
{
    Importer& importer = workflow.importer();
    StoreConnection& connection = importer.session().FDCConexion;
    // Baseline for a Guardar's count, so it must be read before the step commits anything: 40 here
    // and 55 at the end gives 15 saved.
    m_committedBefore = connection.recordsCommitted();
    try {
        connection.journal().begin(importer.kind(), step, importer.rejections().inputPath());
    } catch (const StoreError&) {
        // A lost connection fails the step itself at its first statement.
    }
}

JournaledStep::~JournaledStep()
{
    Importer& importer = m_workflow.importer();
    StoreConnection& connection = importer.session().FDCConexion;
    QString state = QStringLiteral("terminada");
    // A requested stop wins even when succeeded() was called.
    if (StopRequest::isRequested())
        state = QStringLiteral("detenida");
    else if (!m_succeeded)
        state = QStringLiteral("fallida");
    ImportJournal& journal = connection.journal();
    // A Guardar's records all write; a Verificar's count only those that created something.
    const int saved = m_step == QLatin1String("Guardar")
                          ? connection.recordsCommitted() - m_committedBefore
                          : journal.recordsCommitted();
    journal.finish(saved, m_refused, int(importer.rejections().rows().size()), state,
                   m_workflow.rejectedRowsPath(), m_step == QLatin1String("Guardar"));
}
