#pragma once

#include "views/health/instruments/InstrumentStyles.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <optional>

// The shapes the instruments draw, as pure functions of a rectangle and the values, so that
// they can be checked without painting. Angles are degrees from the positive x axis towards the
// positive y axis of the screen (y grows downwards): 90° points down, 270° up.
namespace corbelan::InstrumentGeometry {

inline constexpr double kDialStartAngle = 135;
inline constexpr double kDialSweep = 270;
inline constexpr int kDialTickCount = 11;

// The point at `angle` on the circle of `radius` around `centre`.
[[nodiscard]] QPointF pointOnCircle(QPointF centre, qreal radius, double angle);

// Where a dial's value arc ends: 135° for a fraction of 0 or less, 405° from 1 on.
[[nodiscard]] double dialEndAngle(double fraction);
// The value arc in `rect`: one arc of radius min(width, height) / 2 around the middle, from 135°
// to dialEndAngle(fraction); an empty path when that leaves nothing to draw.
[[nodiscard]] QPainterPath gaugeArc(const QRectF &rect, double fraction);
// The eleven ticks, 27° apart from 135°, each a segment along its angle ending 1 point inside
// the circle; ticks 0, 5 and 10 are the long ones.
[[nodiscard]] QList<QLineF> gaugeTickSegments(const QRectF &rect,
                                              const DialGaugeStyle &style = DialGaugeStyle::standard());
[[nodiscard]] QPainterPath gaugeTicks(const QRectF &rect, const DialGaugeStyle &style = DialGaugeStyle::standard());

// The top of a sparkline's scale: with no ceiling the largest value (1 for none) with headroom,
// kept above `floor`; with a ceiling, the ceiling or a larger value.
[[nodiscard]] double sparklineTop(const QList<double> &values, std::optional<double> ceiling, double floor,
                                  const SparklineStyle &style = SparklineStyle::standard());
// The values on that scale, each clamped to 0…1.
[[nodiscard]] QList<double> normalizedSparkline(const QList<double> &values, std::optional<double> ceiling,
                                                double floor, const SparklineStyle &style = SparklineStyle::standard());
// The capacity the shapes get: the number of values, at least 2 and at most `capacity`.
[[nodiscard]] int sparkCapacity(qsizetype count, int capacity);
// The points of scaled values in `rect`: the last one on the right edge, `capacity` − 1 steps
// across the width, so older values of a long history lie left of the rectangle.
[[nodiscard]] QList<QPointF> sparkPoints(const QList<double> &normalized, int capacity, const QRectF &rect);
// The line through those points, closed down to the bottom edge when `closed`; empty for fewer
// than two values.
[[nodiscard]] QPainterPath sparkShape(const QList<double> &normalized, int capacity, bool closed, const QRectF &rect);

// The rectangles of a segmented meter's segments in list order from the leading edge, `gap`
// apart; each max(0, clamp(fraction, 0, 1) × width − gap) wide.
[[nodiscard]] QList<QRectF> segmentRects(const QList<double> &fractions, const QRectF &rect,
                                         const SegmentedMeterStyle &style = SegmentedMeterStyle::standard());

// The gap between core bars: wider for fewer bars.
[[nodiscard]] qreal coreBarSpacing(qsizetype count, const CoreBarsStyle &style = CoreBarsStyle::standard());
struct CoreBar
{
    QRectF track;
    QRectF fill;
    bool caution = false;

    bool operator==(const CoreBar &) const = default;
};
// One bar per load sharing `rect`'s width, aligned at the bottom, each barHeight tall.
[[nodiscard]] QList<CoreBar> coreBars(const QList<double> &loads, const QRectF &rect,
                                      const CoreBarsStyle &style = CoreBarsStyle::standard());

} // namespace corbelan::InstrumentGeometry
