#pragma once

#include "models/HealthStatus.h"

#include <QWidget>

#include <functional>

namespace corbelan {

class NativeButton;
class Sparkline;
class ThemedLabel;

// The card of a running recording: the red dot, "Recording" with the elapsed time and the number
// of marks, the CPU line of the newest points, what to do now, and Mark Slowdown and Stop &
// Analyze. One card lasts the whole recording; setRecording() puts each new reading into its labels and
// line, so its buttons keep their focus. Identifier "workbench-recording".
class RecordingCard final : public QWidget
{
    Q_OBJECT

public:
    RecordingCard(std::function<void()> mark, std::function<void()> stop, QWidget *parent = nullptr);

    void setRecording(const HealthRecordingStatus &recording);
    [[nodiscard]] NativeButton *markButton() const { return m_mark; }
    [[nodiscard]] NativeButton *stopButton() const { return m_stop; }

private:
    ThemedLabel *m_elapsed = nullptr;
    ThemedLabel *m_markCount = nullptr;
    Sparkline *m_history = nullptr;
    NativeButton *m_mark = nullptr;
    NativeButton *m_stop = nullptr;
};

} // namespace corbelan
