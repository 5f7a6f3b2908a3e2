#include "TrevasolError.h"

TrevasolError::TrevasolError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}
