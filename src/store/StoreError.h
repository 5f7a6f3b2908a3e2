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

private:
    QString m_nativeCode;
};
