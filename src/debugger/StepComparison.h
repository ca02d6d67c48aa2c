#pragma once

#include "core/regex/PatternValue.h"
#include "core/tasks/RunState.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace rw {

class EngineTrace;

// The steps of the pattern debugged beside those of another one, on the same subject and over the same
// range as its trace: the rewrite the cost analysis suggests where there is one, else the pattern debugged
// before. Counted on a worker, the way the trace counts them; the figures go into the label.
class StepComparison final : public QObject {
    Q_OBJECT
public:
    explicit StepComparison(QLabel *label, QObject *parent = nullptr);
    ~StepComparison() override;

    // Counts for value (whose trace is trace) and previous (null when there is none); what runs is stopped.
    void start(const PatternSnapshot &value, const PatternSnapshot &previous, const EngineTrace &trace);
    // Stops the count; the label keeps what it says until the next start or clear.
    void stop();
    void clear();
    // The label shows the figures of the last start.
    bool isDone() const { return m_done; }
    bool isRunning() const { return m_runs.isRunning(); }

private:
    QPointer<QLabel> m_label;
    RunState m_runs;
    bool m_done = false;
};

} // namespace rw
