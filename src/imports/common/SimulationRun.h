#pragma once

#include <QString>
#include <memory>

class OperatorInterface;
class StoreConnection;

// A dry run for as long as it lives: every statement runs in one transaction that is rolled back
// at the end, and the log lines and the operator's boxes are marked "[SIMULACION] " so that
// neither is taken for a real import. The CLI's --simular and the window's "Simular" check box.
class SimulationRun
{
public:
    static const QString marker; // "[SIMULACION] "

    // Raises StoreError when the simulation cannot start; nothing is marked then.
    explicit SimulationRun(StoreConnection& connection);
    ~SimulationRun();
    SimulationRun(const SimulationRun&) = delete;
    SimulationRun& operator=(const SimulationRun&) = delete;

private:
    StoreConnection& m_connection;
    std::unique_ptr<OperatorInterface> m_marking;
    OperatorInterface* m_previous;
};
