#pragma once

#include "foundation/Tone.h"
#include "health/PerformanceSession.h"
#include "health/SessionFindings.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace corbelan::SessionTimelineGeometry {

// One lane of the timeline: (seconds, value) pairs on a fixed or automatic scale.
struct Lane
{
    QString id;
    QString title;
    QList<QPointF> values;
    std::optional<double> ceiling;
    double floor = 0;
    QString label;
    Tone tone = Tone::Info;

    bool operator==(const Lane &) const = default;
};

// The width of the chart in seconds: the last point's time, at least 1.
[[nodiscard]] double duration(const PerformanceSession &session);

// The lanes in display order; the CPU lane is always there. The memory lane needs a known memory
// size, since a share of an unknown total would be a made-up figure.
[[nodiscard]] QList<Lane> lanes(const PerformanceSession &session);

// Top of a line's scale: the ceiling, else the larger of floor + 1 and 1.08 × the largest value.
[[nodiscard]] double top(const QList<QPointF> &values, std::optional<double> ceiling, double floor);

// The values scaled to 0…1 of the chart: x by time over `duration` (not clamped), y by the scale
// (clamped).
[[nodiscard]] QList<QPointF> scaled(const QList<QPointF> &values, double duration, std::optional<double> ceiling,
                                    double floor);

// Three sample intervals as a share of the chart width.
[[nodiscard]] double joinLimit(const PerformanceSession &session);
// Whether a step between two points (a share of the chart width) is drawn as a joined line: a
// step under 2 % of the session, or one within three sample intervals (`joinLimit`), whichever
// allows more. A short session at the sampler's spacing is then one line, a long one breaks only
// where 2 % of it is missing, and no session breaks at a single late point.
[[nodiscard]] bool joins(double step, double joinLimit);

// The line through scaled points in `rect`; a step that does not join starts a new piece. A
// piece of one point is listed in `dots` so it stays visible.
struct TimedPath
{
    QPainterPath path;
    QList<QPointF> dots;
};
[[nodiscard]] TimedPath timedShape(const QList<QPointF> &points, const QRectF &rect, double joinLimit);

// The left edge and width, within a chart `width` wide, of the highlighted finding's band: its
// span clipped to the chart, at least 2 wide. None when no finding has the id.
struct Band
{
    double x = 0;
    double width = 0;

    bool operator==(const Band &) const = default;
};
[[nodiscard]] std::optional<Band> band(const QList<SessionFinding> &findings, const std::optional<QString> &highlighted,
                                       double duration, double width);

// Left edges of the marks, in event order, not clamped.
[[nodiscard]] QList<double> marks(const PerformanceSession &session, double duration, double width);

// Texts of the time axis: start, middle and end.
[[nodiscard]] QStringList axis(const PerformanceSession &session);

} // namespace corbelan::SessionTimelineGeometry
