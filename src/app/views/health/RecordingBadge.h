#pragma once

#include "views/health/HealthStyles.h"

#include "design/InteractiveControl.h"

#include <functional>

namespace corbelan {

// The capsule that shows a performance session is recording: a red dot, "Recording " and the
// elapsed time; pressing it runs the action (the Workbench). The time advances when the owner
// calls setElapsed(), never on a timer of its own.
class RecordingBadge final : public InteractiveControl
{
    Q_OBJECT

public:
    RecordingBadge(double elapsed, std::function<void()> action, QWidget *parent = nullptr,
                   const RecordingBadgeStyle &style = RecordingBadgeStyle::standard());

    [[nodiscard]] double elapsed() const { return m_elapsed; }
    void setElapsed(double elapsed);

    // "Recording 1:02:05".
    [[nodiscard]] QString text() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyElapsed();

    const RecordingBadgeStyle &m_style;
    double m_elapsed = 0;
};

} // namespace corbelan
