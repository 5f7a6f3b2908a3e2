#pragma once

#include "Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

// Stands in for the operator in tests: records every box and answers confirmations with the
// answers queued by the test (No when none is queued). Installs itself while it lives.
class RecordingOperator : public OperatorInterface
{
public:
    struct Box
    {
        QString caption;
        QString text;
        MessageIcon icon;
    };

    RecordingOperator();
    ~RecordingOperator() override;

    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    void setBusy(bool busy) override;
    void processEvents() override { ++m_eventsProcessed; }
    void showProgress(qint64 done, qint64 total) override { m_progress.append({done, total}); }

    void queueAnswer(bool yes) { m_answers.append(yes); }
    const QList<Box>& boxes() const { return m_boxes; }
    // "caption: text" of every box, in order.
    QStringList lines() const;
    // lines() cut at each box's first line break: the headline of every box.
    QStringList headlines() const;
    void clear() { m_boxes.clear(); }
    int busyDepth() const { return m_busy; }
    int eventsProcessed() const { return m_eventsProcessed; }
    // Every showProgress(done, total), in order.
    const QList<std::pair<qint64, qint64>>& progress() const { return m_progress; }

private:
    OperatorInterface* m_previous = nullptr;
    QList<Box> m_boxes;
    QList<bool> m_answers;
    int m_busy = 0;
    int m_eventsProcessed = 0;
    QList<std::pair<qint64, qint64>> m_progress;
};
