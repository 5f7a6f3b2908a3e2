#include "Messages.h"

#include <cstdio>

namespace {
OperatorInterface*& installed()
{
    static OperatorInterface* op = nullptr;
    return op;
}
} // namespace

bool StderrOperator::showMessage(const QString& caption, const QString& text, MessageIcon, bool)
{
    const QByteArray line = (caption + QStringLiteral(": ") + text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return false;
}

void setOperator(OperatorInterface* op)
{
    installed() = op;
}

OperatorInterface& currentOperator()
{
    static StderrOperator fallback;
    return installed() ? *installed() : fallback;
}

bool MSG_Simple(const QString& msg, int Tipo)
{
    switch (Tipo) {
    case 1:
        currentOperator().showMessage(QStringLiteral("Advertencia"), msg, MessageIcon::Warning,
                                      false);
        return false;
    case 2:
        return currentOperator().showMessage(QStringLiteral("Confirmación"), msg,
                                             MessageIcon::Question, true);
    case 3:
        currentOperator().showMessage(QStringLiteral("Información"), msg, MessageIcon::Information,
                                      false);
        return false;
    default:
        return false;
    }
}

void processPendingEvents()
{
    currentOperator().processEvents();
}

void reportProgress(qint64 done, qint64 total)
{
    currentOperator().showProgress(done, total);
}
