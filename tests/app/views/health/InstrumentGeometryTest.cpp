/*
 * Pins the numbers behind the health instruments' drawing: gauge arcs and ticks, sparklines,
 * segment bars and per-core bars. Each test calls the free functions with plain rectangles and
 * compares the returned paths, points or rectangles with values worked out by hand, so no widget
 * is needed. For sparklines the steps build on each other: values are scaled to 0..1 against a
 * top, a capacity sets the spacing, and the points are laid out from the right edge. Coordinates
 * are Qt's, with y growing downwards.
 */
#include "views/health/instruments/InstrumentGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corbelan {
namespace {

using namespace InstrumentGeometry;

// Centre (50, 50) and radius 50, so a point at angle a is (50 + 50 cos a, 50 + 50 sin a), and 270°
// is the top because y grows downwards.
const QRectF kDial(0, 0, 100, 100);

::testing::AssertionResult near(QPointF actual, QPointF expected)
{
    if (std::abs(actual.x() - expected.x()) < 1e-6 && std::abs(actual.y() - expected.y()) < 1e-6)
        return ::testing::AssertionSuccess();
    // Returning a result instead of a bool lets a failed EXPECT_TRUE print both points.
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") is not (" << expected.x()
                                         << ", " << expected.y() << ")";
}

TEST(GaugeArc, EndAngleFollowsTheFractionWithinTheSweep)
{
    // The sweep starts at 135° and spans 270°, so the end is 135 + 270 * fraction: 0.5 gives 135 +
    // 135 = 270. Fractions outside 0..1 are clamped first.
    const struct
    {
        double fraction;
        double angle;
    } cases[] = {{-0.2, 135}, {0, 135}, {0.5, 270}, {1, 405}, {1.3, 405}};
    for (const auto &row : cases)
        EXPECT_DOUBLE_EQ(dialEndAngle(row.fraction), row.angle) << row.fraction;
}

TEST(GaugeArc, HalfEndsStraightAboveTheCentreAndFullEndsAtTheLowerRight)
{
    const QPainterPath half = gaugeArc(kDial, 0.5);
    // The start at 135° is the lower left, about (14.6, 85.4).
    EXPECT_TRUE(
        near(half.pointAtPercent(0), QPointF(50 + 50 * std::cos(M_PI * 0.75), 50 + 50 * std::sin(M_PI * 0.75))));
    EXPECT_TRUE(near(half.currentPosition(), QPointF(50, 0)));
    // The arc goes over the left side: its leftmost point touches the circle at 180°.
    EXPECT_NEAR(half.boundingRect().left(), 0, 1e-6);
    EXPECT_NEAR(half.boundingRect().right(), 50, 1e-6);

    const QPainterPath over = gaugeArc(kDial, 1.3);
    // A fraction above 1 must end where a full one does, at 405° = 45°, or the arc would run into
    // the gap.
    EXPECT_TRUE(near(over.currentPosition(), gaugeArc(kDial, 1).currentPosition()));
    EXPECT_TRUE(near(over.currentPosition(), QPointF(50 + 50 * std::cos(M_PI / 4), 50 + 50 * std::sin(M_PI / 4))));
    // The gap stays at the bottom.
    EXPECT_LT(over.boundingRect().bottom(), 100 - 10);
}

TEST(GaugeArc, NothingToDrawAtZeroOrBelow)
{
    EXPECT_TRUE(gaugeArc(kDial, 0).isEmpty());
    EXPECT_TRUE(gaugeArc(kDial, -1).isEmpty());
}

TEST(GaugeArc, RadiusIsHalfTheShorterSide)
{
    // The shorter side is 100, so the radius is 50 around (100, 50) and the half arc ends at (100,
    // 0). Half the width would put the end at y = -50.
    const QPainterPath arc = gaugeArc(QRectF(0, 0, 200, 100), 0.5);
    EXPECT_TRUE(near(arc.currentPosition(), QPointF(100, 0)));
}

TEST(GaugeTicks, ElevenTicksLongAtTheEndsAndTop)
{
    // Ticks run from the inner end p1 to the outer end p2. Tick 5 of 0..10 falls on the middle of
    // the sweep, the top, and spans y = 7 to y = 1, a length of 6.
    const QList<QLineF> ticks = gaugeTickSegments(kDial);
    ASSERT_EQ(ticks.size(), 11);
    for (int i = 0; i < ticks.size(); ++i) {
        const double expected = (i == 0 || i == 5 || i == 10) ? 6 : 3; // 7 and 4, ending 1 inside
        EXPECT_NEAR(ticks[i].length(), expected, 1e-9) << i;
    }
    EXPECT_TRUE(near(ticks[5].p2(), QPointF(50, 1)));
    EXPECT_TRUE(near(ticks[5].p1(), QPointF(50, 7)));
    // The first and last tick mirror each other about x = 50.
    EXPECT_NEAR(ticks[0].p2().x(), 100 - ticks[10].p2().x(), 1e-9);
}

TEST(SparklineScale, TopsAndScaledValues)
{
    // Without a ceiling the top is the peak plus 15 percent: 100 * 1.15 = 115, so the highest
    // value stays below the upper edge.
    EXPECT_NEAR(sparklineTop({0, 50, 100}, std::nullopt, 0), 115, 1e-9);
    const QList<double> automatic = normalizedSparkline({0, 50, 100}, std::nullopt, 0);
    EXPECT_NEAR(automatic[2], 100.0 / 115.0, 1e-12);
    EXPECT_NEAR(automatic[0], 0, 1e-12);

    // An all-zero history takes 0.000001 as its peak, giving 0.00000115. The top is never zero
    // here, so scaling yields 0 and not a division by zero.
    EXPECT_NEAR(sparklineTop({0, 0, 0}, std::nullopt, 0), 0.00000115, 1e-15);
    for (const double value : normalizedSparkline({0, 0, 0}, std::nullopt, 0))
        EXPECT_EQ(value, 0);

    // A sample above the given ceiling raises the top to itself, without the 15 percent: 1.4 wins
    // over 1.0, and 0.2 scales to 0.2 / 1.4 = 1/7.
    EXPECT_NEAR(sparklineTop({0.2, 1.4}, 1.0, 0), 1.4, 1e-12);
    const QList<double> ceiling = normalizedSparkline({0.2, 1.4}, 1.0, 0);
    EXPECT_NEAR(ceiling[0], 1.0 / 7.0, 1e-12);
    EXPECT_NEAR(ceiling[1], 1.0, 1e-12);

    // Values under the floor lie on the bottom edge.
    EXPECT_EQ(normalizedSparkline({10, 60}, 100.0, 20)[0], 0);
    EXPECT_TRUE(normalizedSparkline({}, std::nullopt, 0).isEmpty());
}

TEST(SparkShape, ShortHistoryStretchesLongHistoryRunsOffTheLeft)
{
    const QRectF area(0, 0, 238, 50);
    // Three samples fill the width, with a step of 238 / (3 - 1) = 119. A value of 1 lies at y = 0
    // and a value of 0 at y = 50.
    const QList<QPointF> three = sparkPoints({0, 0.5, 1}, sparkCapacity(3, 120), area);
    ASSERT_EQ(three.size(), 3);
    EXPECT_DOUBLE_EQ(three[0].x(), 0);
    EXPECT_DOUBLE_EQ(three[1].x(), 119);
    EXPECT_DOUBLE_EQ(three[2].x(), 238);
    EXPECT_DOUBLE_EQ(three[2].y(), 0);
    EXPECT_DOUBLE_EQ(three[0].y(), 50);

    const QList<double> many(150, 0.5);
    EXPECT_EQ(sparkCapacity(many.size(), 120), 120);
    // With capacity 120 the step is 238 / 119 = 2 and the newest sample stays on the right edge.
    // Sample i lies at 238 - (149 - i) * 2, so 30 is at 0 and 29 at -2, outside the area.
    const QList<QPointF> long_ = sparkPoints(many, 120, area);
    ASSERT_EQ(long_.size(), 150);
    EXPECT_DOUBLE_EQ(long_.last().x(), 238);
    EXPECT_DOUBLE_EQ(long_[1].x() - long_[0].x(), 238.0 / 119.0);
    EXPECT_LT(long_[29].x(), 0);
    EXPECT_NEAR(long_[30].x(), 0, 1e-9);
}

TEST(SparkShape, EmptyOrSingleValueDrawsNothing)
{
    const QRectF area(0, 0, 100, 40);
    // One value has no second point to draw a line to, and a step of width / (capacity - 1) must
    // not divide by zero.
    for (const QList<double> &values : {QList<double>{}, QList<double>{0.5}}) {
        const int capacity = sparkCapacity(values.size(), 120);
        EXPECT_TRUE(sparkShape(values, capacity, true, area).isEmpty());
        EXPECT_TRUE(sparkShape(values, capacity, false, area).isEmpty());
    }
}

TEST(SparkShape, ClosedAreaReachesTheBottomEdge)
{
    const QRectF area(0, 0, 100, 40);
    // Both values lie on the upper edge, so the open line has no height, and only closing it
    // brings in the bottom edge.
    const QPainterPath closed = sparkShape({1, 1}, 2, true, area);
    EXPECT_DOUBLE_EQ(closed.boundingRect().bottom(), 40);
    EXPECT_DOUBLE_EQ(closed.boundingRect().top(), 0);
    EXPECT_DOUBLE_EQ(sparkShape({1, 1}, 2, false, area).boundingRect().height(), 0);
}

TEST(SegmentRects, WidthsGapsAndClamping)
{
    // Each width is the clamped fraction of 200 less a gap of 1, but not below 0: 0.5 gives 99 and
    // 1.5 gives 199. An empty segment still takes its gap, so the third starts at 100 + 0 + 1 =
    // 101.
    const QList<QRectF> rects = segmentRects({0.5, 0, 1.5, -0.2, 0.25}, QRectF(0, 0, 200, 8));
    ASSERT_EQ(rects.size(), 5);
    EXPECT_DOUBLE_EQ(rects[0].width(), 99);
    EXPECT_DOUBLE_EQ(rects[1].width(), 0);
    EXPECT_DOUBLE_EQ(rects[2].width(), 199);
    EXPECT_DOUBLE_EQ(rects[3].width(), 0);
    EXPECT_DOUBLE_EQ(rects[1].left(), 100);
    EXPECT_DOUBLE_EQ(rects[2].left(), 101);
    EXPECT_DOUBLE_EQ(rects[4].width(), 49);
}

TEST(CoreBarsLayout, SpacingDependsOnTheCount)
{
    EXPECT_EQ(coreBarSpacing(16), 3);
    EXPECT_EQ(coreBarSpacing(17), 2);

    // The area is built from the wanted result, 16 bars of 10 and 15 gaps of 3, so a wrong spacing
    // shows up as a width other than 10.
    const QList<CoreBar> sixteen = coreBars(QList<double>(16, 0.5), QRectF(0, 0, 16 * 10 + 15 * 3, 40));
    ASSERT_EQ(sixteen.size(), 16);
    EXPECT_DOUBLE_EQ(sixteen[0].track.width(), 10);
    EXPECT_DOUBLE_EQ(sixteen[1].track.left() - sixteen[0].track.right(), 3);

    const QList<CoreBar> seventeen = coreBars(QList<double>(17, 0.5), QRectF(0, 0, 17 * 10 + 16 * 2, 40));
    EXPECT_DOUBLE_EQ(seventeen[0].track.width(), 10);
    EXPECT_DOUBLE_EQ(seventeen[1].track.left() - seventeen[0].track.right(), 2);
    EXPECT_DOUBLE_EQ(seventeen.last().track.right(), 202);
}

TEST(CoreBarsLayout, FillHeightStubAndCautionThreshold)
{
    // The track leaves 6 of the 40 points free above it. Fill is the load times 34, so 0.5 gives
    // 17, while an idle core keeps a stub of 1.5. Caution starts above 0.85, not at it.
    const QList<CoreBar> bars = coreBars({0, 0.5, 0.85, 0.86}, QRectF(0, 0, 100, 40));
    ASSERT_EQ(bars.size(), 4);
    for (const CoreBar &bar : bars) {
        EXPECT_DOUBLE_EQ(bar.track.height(), 34);
        EXPECT_DOUBLE_EQ(bar.track.bottom(), 40);
        EXPECT_DOUBLE_EQ(bar.fill.bottom(), 40);
    }
    EXPECT_DOUBLE_EQ(bars[0].fill.height(), 1.5);
    EXPECT_DOUBLE_EQ(bars[1].fill.height(), 17);
    EXPECT_FALSE(bars[2].caution);
    EXPECT_TRUE(bars[3].caution);
}

} // namespace
} // namespace corbelan
