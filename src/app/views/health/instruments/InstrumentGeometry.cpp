/*
 * Turns readings into arcs, ticks, lines and rectangles without touching a painter or keeping
 * state. Dial shapes all derive from pointOnCircle() and the start and sweep angles. Sparklines go
 * through two stages: normalizedSparkline() scales the values to 0 to 1, and sparkPoints() then
 * places those scaled values, so raw readings must not be passed to the second stage.
 */
#include "views/health/instruments/InstrumentGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corbelan::InstrumentGeometry {

namespace {

qreal radiusOf(const QRectF &rect)
{
    return std::min(rect.width(), rect.height()) * 0.5;
}

} // namespace

QPointF pointOnCircle(QPointF centre, qreal radius, double angle)
{
    const double radians = angle * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians)};
}

double dialEndAngle(double fraction)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends at the
    // start angle. A fraction of 0.5 gives 135 + 135 = 270, straight up.
    if (!(fraction > 0))
        return kDialStartAngle;
    return kDialStartAngle + kDialSweep * std::min(fraction, 1.0);
}

QPainterPath gaugeArc(const QRectF &rect, double fraction)
{
    const double end = dialEndAngle(fraction);
    QPainterPath path;
    if (end <= kDialStartAngle)
        return path;
    const qreal radius = radiusOf(rect);
    const QPointF centre = rect.center();
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Moving to the arc's own start first matters, because arcTo() would otherwise join the
    // current position to it with a line.
    path.moveTo(pointOnCircle(centre, radius, kDialStartAngle));
    // Qt counts angles the other way round (towards the top of the screen).
    path.arcTo(circle, -kDialStartAngle, -(end - kDialStartAngle));
    return path;
}

QList<QLineF> gaugeTickSegments(const QRectF &rect, const DialGaugeStyle &style)
{
    const qreal radius = radiusOf(rect);
    const QPointF centre = rect.center();
    // Eleven ticks enclose ten gaps, so the last one lands on the end of the sweep: 270 / 10 = 27,
    // and 135 + 10 × 27 = 405.
    const double step = kDialSweep / (kDialTickCount - 1);
    QList<QLineF> ticks;
    for (int i = 0; i < kDialTickCount; ++i) {
        const double angle = kDialStartAngle + step * i;
        const bool major = i % 5 == 0;
        const qreal length = major ? style.majorTickLength : style.minorTickLength;
        ticks << QLineF(pointOnCircle(centre, radius - length, angle),
                        pointOnCircle(centre, radius - style.tickOuterGap, angle));
    }
    return ticks;
}

QPainterPath gaugeTicks(const QRectF &rect, const DialGaugeStyle &style)
{
    QPainterPath path;
    for (const QLineF &tick : gaugeTickSegments(rect, style)) {
        path.moveTo(tick.p1());
        path.lineTo(tick.p2());
    }
    return path;
}

double sparklineTop(const QList<double> &values, std::optional<double> ceiling, double floor,
                    const SparklineStyle &style)
{
    const double largest = values.isEmpty() ? 1.0 : *std::max_element(values.begin(), values.end());
    // A value above the ceiling raises the top instead of being cut off: a ceiling of 100 with a
    // largest value of 120 gives 120.
    if (ceiling)
        return values.isEmpty() ? *ceiling : std::max(*ceiling, largest);
    // The smallest span keeps tiny variations from filling the whole height. With a floor of 0, a
    // span of 1 and a headroom of 1.2, a largest value of 50 gives 60 and one of 0.1 gives 1.2.
    return std::max(largest, floor + style.smallestSpan) * style.headroom;
}

QList<double> normalizedSparkline(const QList<double> &values, std::optional<double> ceiling, double floor,
                                  const SparklineStyle &style)
{
    const double top = sparklineTop(values, ceiling, floor, style);
    // A ceiling at or below the floor would make the difference zero or negative; the smallest
    // span then serves as the divisor.
    const double span = std::max(top - floor, style.smallestSpan);
    QList<double> scaled;
    scaled.reserve(values.size());
    for (const double value : values)
        scaled << std::clamp((value - floor) / span, 0.0, 1.0);
    return scaled;
}

int sparkCapacity(qsizetype count, int capacity)
{
    // For a capacity of 60, one value gives 2, 30 values give 30 and 100 values give 60.
    return int(std::min<qsizetype>(std::max<qsizetype>(count, 2), capacity));
}

QList<QPointF> sparkPoints(const QList<double> &normalized, int capacity, const QRectF &rect)
{
    QList<QPointF> points;
    const qsizetype count = normalized.size();
    if (count <= 1)
        return points;
    const qreal step = rect.width() / std::max(capacity - 1, 1);
    // Counted back from the right edge. Three values with a capacity of 5 in a width of 100 have a
    // step of 25 and sit at 50, 75 and 100; seven values would start at -50.
    const qreal firstX = rect.right() - qreal(count - 1) * step;
    points.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        points << QPointF(firstX + qreal(i) * step, rect.bottom() - normalized[i] * rect.height());
    return points;
}

QPainterPath sparkShape(const QList<double> &normalized, int capacity, bool closed, const QRectF &rect)
{
    const QList<QPointF> points = sparkPoints(normalized, capacity, rect);
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    // The outline drops below the last point and returns below the first, so a filled area covers
    // just the stretch that has values.
    if (closed) {
        path.lineTo(points.last().x(), rect.bottom());
        path.lineTo(points.first().x(), rect.bottom());
        path.closeSubpath();
    }
    return path;
}

QList<QRectF> segmentRects(const QList<double> &fractions, const QRectF &rect, const SegmentedMeterStyle &style)
{
    QList<QRectF> rects;
    qreal x = rect.left();
    for (const double fraction : fractions) {
        // The gap comes out of the segment's own share: half of 200 with a gap of 2 is 98 wide,
        // and the next starts at 100. A share smaller than the gap gives width 0 but keeps its
        // entry, so rectangles and fractions match by index.
        const qreal width = std::max(0.0, std::clamp(fraction, 0.0, 1.0) * rect.width() - style.gap);
        rects << QRectF(x, rect.top(), width, rect.height());
        x += width + style.gap;
    }
    return rects;
}

qreal coreBarSpacing(qsizetype count, const CoreBarsStyle &style)
{
    return count < style.denseFrom ? style.spacing : style.denseSpacing;
}

QList<CoreBar> coreBars(const QList<double> &loads, const QRectF &rect, const CoreBarsStyle &style)
{
    QList<CoreBar> bars;
    const qsizetype count = loads.size();
    if (count == 0)
        return bars;
    const qreal spacing = coreBarSpacing(count, style);
    // Four bars in a width of 100 with a spacing of 4 get (100 - 12) / 4 = 22 each. When the gaps
    // alone use up the width, the bars become 0 wide rather than negative.
    const qreal width = std::max(0.0, (rect.width() - spacing * qreal(count - 1)) / qreal(count));
    const qreal top = rect.bottom() - style.barHeight;
    for (qsizetype i = 0; i < count; ++i) {
        const qreal x = rect.left() + qreal(i) * (width + spacing);
        const double load = loads[i];
        // An idle core still shows the minimum fill, and a load above 1 stops at the full bar. The
        // caution test below uses the load itself, and a load exactly at the limit does not count.
        const qreal filled = std::min(style.barHeight, std::max(style.minimumFill, load * style.barHeight));
        bars << CoreBar{QRectF(x, top, width, style.barHeight), QRectF(x, rect.bottom() - filled, width, filled),
                        load > style.cautionAbove};
    }
    return bars;
}

} // namespace corbelan::InstrumentGeometry
