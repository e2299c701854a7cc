/*
 * Checks the arithmetic behind the session timeline without building a widget: which lanes a
 * session's points give, how values are scaled, and where lines, dots, highlights and marks land.
 * Small builders make the points, sessions and findings. The line tests follow one path: `lanes`
 * collects the values, `scaled` turns them into shares of the duration and of the scale, and
 * `timedShape` places them in a rectangle, starting a new piece wherever a step exceeds what
 * `joinLimit` allows.
 */
#include "views/health/workbench/SessionTimelineGeometry.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace SessionTimelineGeometry;

SessionPoint point(double t, std::optional<double> cpu)
{
    SessionPoint result;
    result.t = t;
    result.cpu = cpu;
    return result;
}

// The sample interval of 2 s matters to the line tests, since three intervals (6 s) is the step
// that short sessions still join. The default memory size lets a used amount be turned into a
// share.
PerformanceSession session(QList<SessionPoint> points, quint64 memory = 16ULL << 30)
{
    PerformanceSession result;
    result.sampleInterval = 2;
    result.context.memoryBytes = memory;
    result.points = std::move(points);
    return result;
}

QStringList ids(const QList<Lane> &lanes)
{
    QStringList result;
    for (const Lane &lane : lanes)
        result << lane.id;
    return result;
}

TEST(SessionTimelineGeometry, EmptySessionHasOnlyTheCpuLaneAndAUnitAxis)
{
    const PerformanceSession empty = session({});
    const QList<Lane> made = lanes(empty);
    ASSERT_EQ(ids(made), QStringList{QStringLiteral("cpu")});
    EXPECT_EQ(made.first().label, QStringLiteral("—"));
    EXPECT_TRUE(made.first().values.isEmpty());
    // A session without points still lasts one second here, so dividing a time by the duration
    // stays defined.
    EXPECT_EQ(duration(empty), 1.0);
    EXPECT_EQ(axis(empty), (QStringList{QStringLiteral("0:00"), QStringLiteral("0:00"), QStringLiteral("0:01")}));
}

TEST(SessionTimelineGeometry, LanesFollowTheReadings)
{
    struct Case
    {
        const char *name;
        std::function<void(SessionPoint &)> reading;
        // The size of the machine's memory in bytes. Rows that do not test memory pass 1, and 0
        // means that the size is unknown, which leaves no share to draw.
        quint64 memory;
        QStringList lanes;
        QString lastLabel;
        Tone lastTone;
    };
    // Each callback runs on two points, at 0 s and 2 s, with the CPU at 20% and 50%. A row that
    // adds no lane therefore ends on the CPU lane with "peak 50%", and `p.t > 0` picks out the
    // second point. The fan row peaks at 2000 + 2 × 100 = 2,200 rpm.
    const QList<Case> cases{
        {"limit 100 gives no lane", [](SessionPoint &p) { p.speedLimit = 100; }, 1, {"cpu"}, "peak 50%", Tone::Info},
        {"one limit of 99 is enough",
         [](SessionPoint &p) { p.speedLimit = p.t > 0 ? 99 : 100; },
         1,
         {"cpu", "limit"},
         "down to 99%",
         Tone::Caution},
        {"memory as a share",
         [](SessionPoint &p) { p.memoryUsed = 8ULL << 30; },
         16ULL << 30,
         {"cpu", "memory"},
         "peak 50%",
         Tone::Info},
        {"pressure even without a memory reading",
         [](SessionPoint &p) {
             // The point with raised pressure has no memory reading of its own, and the one with a
             // reading has no pressure. The lane must still appear and take its label and tone
             // from the pressure.
             if (p.t > 0)
                 p.pressure = 2;
             else
                 p.memoryUsed = 4ULL << 30;
         },
         16ULL << 30,
         {"cpu", "memory"},
         "pressure rose",
         Tone::Caution},
        {"no memory size leaves the memory lane out",
         [](SessionPoint &p) { p.memoryUsed = 8ULL << 30; },
         0,
         {"cpu"},
         "peak 50%",
         Tone::Info},
        {"fan", [](SessionPoint &p) { p.fanRPM = 2000 + p.t * 100; }, 1, {"cpu", "fan"}, "peak 2,200 rpm", Tone::Info},
        {"temperature", [](SessionPoint &p) { p.cpuCelsius = 60; }, 1, {"cpu", "temp"}, "peak 60 °C", Tone::Info},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<SessionPoint> points{point(0, 0.2), point(2, 0.5)};
        for (SessionPoint &p : points)
            c.reading(p);
        const QList<Lane> made = lanes(session(points, c.memory));
        EXPECT_EQ(ids(made), c.lanes);
        EXPECT_EQ(made.last().label, c.lastLabel);
        EXPECT_EQ(made.last().tone, c.lastTone);
    }
}

TEST(SessionTimelineGeometry, FanScaleRunsFromNinetyPercentOfTheSlowest)
{
    QList<SessionPoint> points{point(0, 0.1), point(2, 0.1)};
    points[0].fanRPM = 2000;
    points[1].fanRPM = 5000;
    const Lane fan = lanes(session(points)).last();
    // The floor is 2000 × 0.9 = 1800 and the top is 5000 × 1.08 = 5400, so the span is 3600 and
    // the slowest reading stands 200 above the floor, at 200/3600 of the height. Without values or
    // a ceiling the top falls back to 1.08.
    EXPECT_DOUBLE_EQ(fan.floor, 1800);
    EXPECT_DOUBLE_EQ(top(fan.values, fan.ceiling, fan.floor), 5400);
    EXPECT_DOUBLE_EQ(top({}, std::nullopt, 0), 1.08);
    const QList<QPointF> scaledValues = scaled(fan.values, 2, fan.ceiling, fan.floor);
    EXPECT_DOUBLE_EQ(scaledValues[0].y(), 200.0 / 3600.0);
    EXPECT_DOUBLE_EQ(scaledValues[1].x(), 1.0);
}

TEST(SessionTimelineGeometry, ShortSessionsDrawLinesAndGapsBreakThem)
{
    // A one-minute recording at the sampler's spacing is one line.
    QList<SessionPoint> minute;
    for (int t = 0; t <= 60; t += 2)
        minute << point(t, 0.5);
    const PerformanceSession shortSession = session(minute);
    const QRectF rect(0, 0, 600, 40);
    const QList<QPointF> values = scaled(lanes(shortSession).first().values, duration(shortSession), 1, 0);
    TimedPath line = timedShape(values, rect, joinLimit(shortSession));
    // One move followed by thirty line segments makes 31 elements for 31 points; a break would
    // leave a piece of its own.
    EXPECT_EQ(line.path.elementCount(), minute.size());
    EXPECT_TRUE(line.dots.isEmpty());

    // A long gap starts a new piece; a lone point after it is a dot.
    const PerformanceSession gapped =
        session({point(0, 0.1), point(2, 0.2), point(40, 0.3), point(60, 0.4), point(62, 0.5)});
    // The session lasts 62 s, so 2% is only 1.24 s and the 6 s rule decides. The steps of 38 s and
    // 20 s both break the line, leaving 0–2 s, a lone point at 40 s, and 60–62 s.
    line = timedShape(scaled(lanes(gapped).first().values, duration(gapped), 1, 0), rect, joinLimit(gapped));
    int moves = 0;
    for (int i = 0; i < line.path.elementCount(); ++i)
        moves += line.path.elementAt(i).isMoveTo() ? 1 : 0;
    // The lone point's move is folded into the next one by the path; it is drawn as a dot.
    EXPECT_EQ(moves, 2);
    ASSERT_EQ(line.dots.size(), 1);
    EXPECT_DOUBLE_EQ(line.dots.first().x(), 40.0 / 62.0 * 600);
    EXPECT_DOUBLE_EQ(line.dots.first().y(), 40 - 0.3 * 40);

    EXPECT_TRUE(timedShape({}, rect, 1).path.isEmpty());
}

// Which steps of a line are joined, by session length, at the recorder's spacing (points 3 s apart,
// two-second sample interval) with one gap in the middle: a step joins when it is under 2 % of the
// session or within three sample intervals (6 s), whichever allows more. Under 150 s the 2 % rule
// alone would join nothing; over 300 s the interval rule alone would break lines the 2 % rule
// keeps whole.
TEST(SessionTimelineGeometry, StepsJoinUnderTwoPercentOrWithinThreeIntervals)
{
    // The pairs close to the limit carry the test: 2% of 3600 s is 72 s, so a gap of 69 s joins
    // and 75 s breaks; 2% of 7200 s is 144 s, which separates 141 from 150.
    const struct
    {
        double length;
        double gap;
        int pieces;
    } cases[] = {
        {60, 3, 1},    {60, 5, 1},    {60, 9, 2},     {149, 3, 1},    {149, 9, 2},   {151, 3, 1},
        {151, 9, 2},   {300, 5, 1},   {300, 9, 2},    {3600, 3, 1},   {3600, 12, 1}, {3600, 69, 1},
        {3600, 75, 2}, {7200, 12, 1}, {7200, 141, 1}, {7200, 150, 2},
    };
    const QRectF rect(0, 0, 1000, 40);
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 s, gap %2 s").arg(c.length).arg(c.gap).toStdString());
        // Points every 3 s up to the middle, the gap, then every 3 s to the end.
        QList<SessionPoint> points;
        double t = 0;
        for (; t <= c.length / 2; t += 3)
            points << point(t, 0.5);
        for (t = points.last().t + c.gap; t <= c.length + 0.001; t += 3)
            points << point(t, 0.5);
        const PerformanceSession recorded = session(points);
        const TimedPath line =
            timedShape(scaled(lanes(recorded).first().values, duration(recorded), 1, 0), rect, joinLimit(recorded));
        // Each piece begins with one move, so counting moves counts pieces. The empty list of dots
        // then shows that no piece consists of a single point.
        int moves = 0;
        for (int i = 0; i < line.path.elementCount(); ++i)
            moves += line.path.elementAt(i).isMoveTo() ? 1 : 0;
        EXPECT_EQ(moves, c.pieces);
        EXPECT_TRUE(line.dots.isEmpty());
    }
    // The rule itself at its edges: 2 % is not under 2 %, and the interval share is inclusive.
    EXPECT_TRUE(joins(0.0199, 0.01));
    EXPECT_FALSE(joins(0.02, 0.01));
    EXPECT_TRUE(joins(0.03, 0.03));
    EXPECT_FALSE(joins(0.0301, 0.03));
}

SessionFinding finding(double start, double end)
{
    SessionFinding result;
    result.kind = SessionFinding::Kind::Marker;
    result.start = start;
    result.end = end;
    return result;
}

TEST(SessionTimelineGeometry, BandIsClippedAndAtLeastTwoWide)
{
    // With 100 s across 1000 px a second is 10 px. The first finding starts before the recording
    // and is cut to 0–100 px, the second runs past the end and is cut to 500–1000 px, and the
    // third has no length and gets the least width of 2. An id that matches no finding gives no
    // band.
    const QList<SessionFinding> findings{finding(-18, 10), finding(50, 150), finding(30, 30)};
    const struct
    {
        std::optional<QString> id;
        std::optional<Band> band;
    } cases[] = {
        {std::nullopt, std::nullopt},       {QStringLiteral("cpu-1.0"), std::nullopt}, {findings[0].id(), Band{0, 100}},
        {findings[1].id(), Band{500, 500}}, {findings[2].id(), Band{300, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(band(findings, c.id, 100, 1000), c.band);
    }
}

TEST(SessionTimelineGeometry, MarksAreTheMarkerEventsUnclamped)
{
    PerformanceSession s = session({point(0, 0.1), point(100, 0.1)});
    s.events = {{10, SessionEvent::Kind::Marker, {}},
                {20, SessionEvent::Kind::Thermal, {}},
                {120, SessionEvent::Kind::Marker, {}}};
    // At 500 px for 100 s the marks fall at 10 × 5 = 50 and 120 × 5 = 600. The second lies beyond
    // the right edge and is kept there, while the thermal event gives no mark.
    EXPECT_EQ(marks(s, duration(s), 500), (QList<double>{50, 600}));
}

} // namespace
} // namespace corbelan
