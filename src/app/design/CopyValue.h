#pragma once

#include "design/InteractiveControl.h"
#include "design/Styles.h"

#include <chrono>
#include <functional>

namespace corbelan {

class ThemedLabel;

// Runs a task once after a delay on the main thread. The default uses a timer; tests pass one
// that runs tasks when they move their own clock.
using DelayedTaskScheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

// A value shown as text with a compact copy button beside it. Pressing the button puts the value
// on the clipboard, shows "Copied" until two seconds after the latest press and announces the
// copy. The button is always named "Copy " and the label for assistive technology.
class CopyValue final : public QWidget
{
    Q_OBJECT

public:
    CopyValue(const QString &label, const QString &value, const QString &identifier, QWidget *parent = nullptr,
              DelayedTaskScheduler scheduler = {}, const CopyValueStyle &style = CopyValueStyle::standard());

    [[nodiscard]] bool isShowingCopied() const { return m_copied; }
    [[nodiscard]] InteractiveControl *copyButton() const { return m_button; }
    [[nodiscard]] ThemedLabel *valueLabel() const { return m_value; }

private:
    void copy();

    const CopyValueStyle &m_style;
    QString m_label;
    QString m_text;
    DelayedTaskScheduler m_scheduler;
    ThemedLabel *m_value = nullptr;
    InteractiveControl *m_button = nullptr;
    bool m_copied = false;
    int m_copyGeneration = 0;
};

} // namespace corbelan
