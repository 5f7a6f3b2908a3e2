#pragma once

#include "TrevasolError.h"

// A failure reported by the store database or its driver; the message is the driver's own.
class StoreError : public TrevasolError
{
public:
    StoreError(QString message, QString nativeCode = {})
        : TrevasolError(std::move(message)), m_nativeCode(std::move(nativeCode))
    {
    }
    QString className() const override { return QStringLiteral("StoreError"); }
    // The engine's error code, e.g. "-803" for a duplicate key.
    const QString& nativeCode() const { return m_nativeCode; }
    // Why an attach failed, in the operator's words (AttachFailure.h); empty when the engine's
    // codes have no such wording, or for any other failure.
    const QString& attachReason() const { return m_attachReason; }
    void setAttachReason(QString reason) { m_attachReason = std::move(reason); }
    // The connection to the database is gone (network, server shut down): no row was at fault.
    bool connectionLost() const { return m_connectionLost; }
    void setConnectionLost(bool lost) { m_connectionLost = lost; }
    // Another program held a row this one had to lock past the connection's wait limit, or the
    // operator asked to stop during that wait: no row was at fault, the run ends.
    bool waitEnded() const { return m_waitEnded; }
    void setWaitEnded(bool ended) { m_waitEnded = ended; }
    // The engine gave up one slice of a lock wait (the row is still held by another).
    bool lockTimedOut() const { return m_lockTimedOut; }
    void setLockTimedOut(bool timedOut) { m_lockTimedOut = timedOut; }
    // Two writers wanted the same key or row at once (a duplicate key, a lock conflict).
    bool isClash() const
    {
        return m_nativeCode == QLatin1String("-803") || m_nativeCode == QLatin1String("-913");
    }

private:
    QString m_nativeCode;
    QString m_attachReason;
    bool m_connectionLost = false;
    bool m_waitEnded = false;
    bool m_lockTimedOut = false;
};
