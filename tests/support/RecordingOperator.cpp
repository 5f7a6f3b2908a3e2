/*
 * Swaps itself in as the current operator on construction and puts the previous one back on
 * destruction, so nested instances must go in reverse order of creation.
 */
#include "RecordingOperator.h"

RecordingOperator::RecordingOperator() : m_previous(&currentOperator())
{
    setOperator(this);
}

RecordingOperator::~RecordingOperator()
{
    setOperator(m_previous);
}

bool RecordingOperator::showMessage(const QString& caption, const QString& text, MessageIcon icon,
                                    bool askYesNo)
{
    m_boxes.append(Box{caption, text, icon});
    // A plain message leaves the queue alone; only yes/no boxes use up answers, oldest first.
    if (!askYesNo)
        return false;
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

void RecordingOperator::setBusy(bool busy)
{
    // Nested calls add up, and the depth is 0 again once each true has had its false.
    m_busy += busy ? 1 : -1;
}

QStringList RecordingOperator::lines() const
{
    QStringList out;
    for (const Box& box : m_boxes)
        out.append(box.caption + QStringLiteral(": ") + box.text);
    return out;
}

QStringList RecordingOperator::headlines() const
{
    QStringList result = lines();
    for (QString& line : result)
        line = line.section(QLatin1Char('\n'), 0, 0);
    return result;
}
