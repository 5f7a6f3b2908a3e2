/*
 * Ties a simulated store session, the log prefix and the current operator to one object's
 * lifetime. The constructor starts the simulation and then marks both outputs; the destructor
 * undoes all three. Box texts pass through a wrapper that adds the marker and forwards to the
 * previously current operator, whose answers come back unchanged.
 */
#include "SimulationRun.h"

#include "Bitacora.h"
#include "Messages.h"
#include "StoreConnection.h"

namespace {

// Puts the marker before every box's text and passes everything else on.
class MarkingOperator : public OperatorInterface
{
public:
    explicit MarkingOperator(OperatorInterface& inner) : m_inner(inner) {}

    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override
    {
        return m_inner.showMessage(caption, SimulationRun::marker + text, icon, askYesNo);
    }
    bool showMessageWithReason(const QString& caption, const QString& text, const QString& reason,
                               MessageIcon icon, bool askYesNo) override
    {
        return m_inner.showMessageWithReason(caption, SimulationRun::marker + text, reason, icon,
                                             askYesNo);
    }
    void setBusy(bool busy) override { m_inner.setBusy(busy); }
    void processEvents() override { m_inner.processEvents(); }
    void showProgress(qint64 done, qint64 total) override { m_inner.showProgress(done, total); }
    void setProgressStep(const QString& step) override { m_inner.setProgressStep(step); }

private:
    OperatorInterface& m_inner;
};

} // namespace

const QString SimulationRun::marker = QStringLiteral("[SIMULACION] ");

SimulationRun::SimulationRun(StoreConnection& connection)
    : m_connection(connection), m_previous(&currentOperator())
{
    // Comes first because it can throw: the destructor does not run for a half-built object, so
    // nothing may be marked yet.
    m_connection.beginSimulation();
    ActivityLog::setTextPrefix(marker);
    m_marking = std::make_unique<MarkingOperator>(*m_previous);
    setOperator(m_marking.get());
}

SimulationRun::~SimulationRun()
{
    m_connection.endSimulation();
    ActivityLog::setTextPrefix(QString());
    // Members are destroyed after this body, so the wrapper is replaced as current operator before
    // it is freed.
    setOperator(m_previous);
}
