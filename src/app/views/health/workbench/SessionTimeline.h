#pragma once

#include "health/PerformanceSession.h"
#include "health/SessionFindings.h"
#include "views/health/workbench/SessionTimelineGeometry.h"

#include <QWidget>

#include <optional>

namespace corbelan {

class TimelineLane;

// The chart of a recorded session: one lane per measured quantity with its title and summary,
// the user's marks and the highlighted finding's span over every lane, a time axis and a legend.
// Each lane is one accessibility element read as its title and summary; the legend is made of
// Legend controls. Built from its inputs; no state of its own.
class SessionTimeline final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTitleWidth = 118;
    static constexpr int kLaneHeight = 46;
    static constexpr int kLanePadding = 6;

    SessionTimeline(const PerformanceSession &session, const QList<SessionFinding> &findings,
                    const std::optional<QString> &highlighted, QWidget *parent = nullptr);

    [[nodiscard]] const QList<SessionTimelineGeometry::Lane> &lanes() const { return m_lanes; }
    [[nodiscard]] const std::optional<QString> &highlighted() const { return m_highlighted; }
    void setHighlighted(const std::optional<QString> &highlighted);
    // The chart area of each lane, in this widget's coordinates.
    [[nodiscard]] QList<QRectF> chartRects() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fillLegend();

    PerformanceSession m_session;
    QList<SessionFinding> m_findings;
    std::optional<QString> m_highlighted;
    QList<SessionTimelineGeometry::Lane> m_lanes;
    QList<TimelineLane *> m_laneRows;
    QWidget *m_legend = nullptr;
};

} // namespace corbelan
