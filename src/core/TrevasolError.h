#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every error that a tab handler catches and shows as "class name + message".
class TrevasolError : public std::exception
{
public:
    explicit TrevasolError(QString message);

    // The name printed before the message, as the handlers' texts ask for.
    virtual QString className() const { return QStringLiteral("TrevasolError"); }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A file or folder that could not be created or written.
class InputOutputError : public TrevasolError
{
public:
    using TrevasolError::TrevasolError;
    QString className() const override { return QStringLiteral("InputOutputError"); }
};

// A staging table used in a way it cannot serve (an unknown field name, say).
class StagingError : public TrevasolError
{
public:
    using TrevasolError::TrevasolError;
    QString className() const override { return QStringLiteral("StagingError"); }
};

// Memory ran out during a step (a huge workbook on a small machine): reported as the step's
// error instead of ending the program.
class OutOfMemoryError : public TrevasolError
{
public:
    OutOfMemoryError()
        : TrevasolError(QStringLiteral("No hay memoria suficiente para cargar el libro; no se "
                                       "cargó nada."))
    {
    }
    QString className() const override { return QStringLiteral("OutOfMemoryError"); }
};
