/*
 * Feeds a PerformanceRecorder hand-made updates and checks the points, process frames, events and
 * checkpoints it derives from them. Time comes only from the timestamps passed in, counted from
 * kStart, so a session of minutes runs at once and gives the same result on each run. The
 * Recording helper owns a recorder and collects the sessions its checkpoint callback delivers.
 * Most tests ingest updates in rising time order and then read the recorder's session, because
 * several rules depend on what came before.
 */
#include "health/PerformanceRecorder.h"
#include "health/VitalsUpdate.h"

#include "core/TestPrinters.h"

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

const QDateTime kStart = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

// Builds an update `seconds` after kStart, kept to whole milliseconds. Passing nullopt for the
// load gives an update from which the recorder makes no point, although its other readings still
// count.
VitalsUpdate update(double seconds, std::optional<double> cpu = 0.5)
{
    VitalsUpdate result;
    result.sample.time = kStart.addMSecs(static_cast<qint64>(seconds * 1000));
    result.sample.cpu = cpu;
    return result;
}

// The thermal level stays Nominal, so any event that results can come only from the speed limit.
VitalsUpdate limited(double seconds, qint64 limit)
{
    VitalsUpdate result = update(seconds);
    result.sample.thermal = ThermalReading{ThermalLevel::Nominal, limit};
    return result;
}

// The callback captures `this`, so a Recording must stay where it was built; a copy or a move
// would leave the callback appending to the old object. `checkpoints` is declared before
// `recorder` so that it exists before the recorder and is destroyed after it.
struct Recording
{
    QList<PerformanceSession> checkpoints;
    PerformanceRecorder recorder;

    // Samples are kept 2 seconds apart and checkpoints come every 30 seconds. The eight cores
    // matter for the process frames, where the load is turned into a percentage of one core.
    explicit Recording(double limit = PerformanceRecorder::defaultLimit, qint64 cores = 8)
        : recorder(QStringLiteral("Test"), SessionContext{{}, {}, {}, {}, {}, {}, {}, cores, 0, {}}, kStart, 2, limit,
                   30, [this](const PerformanceSession &session) { checkpoints.append(session); })
    {
    }

    QStringList details() const
    {
        QStringList result;
        for (const SessionEvent &event : recorder.session().events)
            result.append(event.detail);
        return result;
    }
};

// Updates come every 1.5 s, which does not divide the 2 s interval. After the point at 1.5 the
// update at 3 is too early, so the next is at 4.5, and so on to 10.5. Elapsed time follows the
// last point and stays at 10.5, although an update at 12 was ingested.
TEST(PerformanceRecorder, KeepsPointsAtTheSampleInterval)
{
    Recording recording;
    recording.recorder.ingest(update(0, std::nullopt)); // the first delivery has no load
    for (int tick = 1; tick <= 8; ++tick) {
        VitalsUpdate next = update(tick * 1.5);
        // Processes arrive only at 3, 6, 9 and 12 s, none of which becomes a point. All four
        // frames are still kept, so frames are spaced independently of points.
        if (tick % 2 == 0)
            next.processes = ProcessSnapshot{{{1, QStringLiteral("a"), 50, 10}}, 3, 3, 200, 500};
        recording.recorder.ingest(next);
    }
    QList<double> times;
    for (const SessionPoint &point : recording.recorder.session().points)
        times.append(point.t);
    EXPECT_EQ(times, (QList<double>{1.5, 4.5, 7.5, 10.5}));
    ASSERT_EQ(recording.recorder.session().processes.size(), 4);
    // The snapshot brings its own total, 500, so the rest is 500 - 200 = 300. An estimate from the
    // load would have been 0.5 × 8 × 100 - 200 = 200.
    EXPECT_EQ(recording.recorder.session().processes.first().unattributedCPUPercent, 300);
    EXPECT_EQ(recording.recorder.elapsed(), 10.5);
}

// The spacing the recorder states for a tick interval is the spacing its points really have.
TEST(PerformanceRecorder, StatesThePointSpacingItKeeps)
{
    // With a 2 s interval the spacing is the smallest whole number of ticks that reaches it: two
    // ticks of 1.5 s give 3, four of 0.5 s give 2, and a tick of 2.5 s is already long enough.
    // These numbers are exact in binary, so they can be compared directly.
    const struct
    {
        double tick;
        double spacing;
    } cases[] = {{1.5, 3}, {1, 2}, {2, 2}, {0.5, 2}, {2.5, 2.5}};
    for (const auto &c : cases) {
        EXPECT_EQ(PerformanceRecorder::pointSpacing(2, c.tick), c.spacing) << c.tick;
        Recording recording;
        for (int tick = 0; tick <= 12; ++tick)
            recording.recorder.ingest(update(tick * c.tick));
        const QList<SessionPoint> &points = recording.recorder.session().points;
        // Three points give at least two gaps to compare; without this check a recorder that kept
        // almost nothing would pass the loop below.
        ASSERT_GE(points.size(), 3) << c.tick;
        for (qsizetype index = 1; index < points.size(); ++index)
            EXPECT_DOUBLE_EQ(points.at(index).t - points.at(index - 1).t, c.spacing) << c.tick;
    }
}

// Without a total in the snapshot, the load stands in for it. The first frame leaves 400 - 300 =
// 100 unattributed, and 300 - 250 = 50 belongs to measured processes outside the list. In the
// second the measured 500 exceeds the estimate, and the result stops at 0 instead of going
// negative.
TEST(PerformanceRecorder, EstimatesUnattributedWorkFromTheLoad)
{
    Recording recording;
    VitalsUpdate next = update(0);
    next.processes = ProcessSnapshot{{{1, QStringLiteral("a"), 250, 10}}, 2, 2, 300, std::nullopt};
    recording.recorder.ingest(next); // 0.5 × 8 cores × 100 = 400
    next = update(2);
    next.processes = ProcessSnapshot{{{1, QStringLiteral("a"), 250, 10}}, 2, 2, 500, std::nullopt};
    recording.recorder.ingest(next);
    const auto &frames = recording.recorder.session().processes;
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0).unattributedCPUPercent, 100);
    EXPECT_EQ(frames.at(0).otherMeasuredCPUPercent, 50);
    EXPECT_EQ(frames.at(1).unattributedCPUPercent, 0);
    EXPECT_EQ(frames.at(0).unmeasuredCount, 0) << "every process was measured";

    // Unmeasured processes are the total less the measured ones: 431 - 157 = 274.
    next = update(4);
    next.processes = ProcessSnapshot{{{1, QStringLiteral("a"), 250, 10}}, 157, 431, 300, std::nullopt};
    recording.recorder.ingest(next);
    EXPECT_EQ(recording.recorder.session().processes.constLast().unmeasuredCount, 274);
}

// A fall of nine points in steps of three is silent, while a fall of ten is reported. Returning to
// 100 is reported even from 97, so the small-change rule does not apply to a limit being lifted.
TEST(PerformanceRecorder, SpeedLimitEventsIgnoreSmallDrifts)
{
    const struct
    {
        QList<qint64> limits;
        QStringList events;
    } cases[] = {
        {{100, 97, 94, 91}, {}},
        {{100, 90}, {QStringLiteral("macOS limited the CPU to 90% of its speed.")}},
        {{97, 100}, {QStringLiteral("The CPU speed limit was lifted.")}},
    };
    for (const auto &row : cases) {
        Recording recording;
        double t = 0;
        for (const qint64 limit : row.limits)
            recording.recorder.ingest(limited(t += 2, limit));
        EXPECT_EQ(recording.details(), row.events) << row.limits.size();
    }
}

// The first reading of each kind only sets the state to compare with. That holds even though this
// update has no load and so leaves no point.
TEST(PerformanceRecorder, ChangesBecomeEventsAfterTheFirstReading)
{
    Recording recording;
    VitalsUpdate first = update(0, std::nullopt);
    first.sample.thermal = ThermalReading{ThermalLevel::Nominal, 100};
    first.sample.memory = MemoryReading{1, 1, 0, 0, 0, 0, MemoryPressure::Normal};
    first.slow = SlowVitals{};
    first.slow->battery = BatteryReading{};
    first.slow->battery->onExternalPower = true;
    recording.recorder.ingest(first);
    EXPECT_TRUE(recording.details().isEmpty());
    EXPECT_TRUE(recording.recorder.session().points.isEmpty());

    VitalsUpdate second = update(3.14);
    second.sample.thermal = ThermalReading{ThermalLevel::Fair, 100};
    second.sample.memory = MemoryReading{1, 1, 0, 0, 0, 0, MemoryPressure::Warning};
    // Copying the earlier slow readings leaves the power source as the only one that differs.
    second.slow = first.slow;
    second.slow->battery->onExternalPower = false;
    recording.recorder.ingest(second);
    EXPECT_EQ(recording.details(), (QStringList{QStringLiteral("macOS thermal state changed to Fair."),
                                                QStringLiteral("Memory pressure changed to elevated."),
                                                QStringLiteral("Switched to battery power.")}));
    // The update came at 3.14 s; event times are rounded to a tenth of a second.
    EXPECT_EQ(recording.recorder.session().events.first().t, 3.1);
}

// A recording of the kernel's thermal zones says so in its events and keeps the source, so its
// analysis can name it too.
TEST(PerformanceRecorder, KeepsWhereTheThermalStateCameFrom)
{
    Recording recording;
    EXPECT_EQ(recording.recorder.session().context.thermalSource, std::nullopt);
    // The Nominal reading is needed first, since the change to Serious becomes an event only
    // against an earlier level.
    for (const auto &[t, level] : {std::pair{0.0, ThermalLevel::Nominal}, std::pair{2.0, ThermalLevel::Serious}}) {
        VitalsUpdate next = update(t);
        next.sample.thermal = ThermalReading{level, std::nullopt, ThermalSource::KernelThermalZones};
        recording.recorder.ingest(next);
    }
    EXPECT_EQ(recording.details(),
              QStringList{QStringLiteral("The kernel’s thermal zones changed the thermal state to Serious.")});
    EXPECT_EQ(recording.recorder.session().context.thermalSource, ThermalSource::KernelThermalZones);
}

TEST(PerformanceRecorder, CapsEventsAtFiveHundred)
{
    Recording recording;
    // 499 marks and the sleep note fill the list to exactly 500. The cap applies to marks and
    // notes together, and what arrives later is dropped while the older entries stay.
    for (int index = 0; index < 499; ++index)
        recording.recorder.mark(QStringLiteral("m"), kStart);
    recording.recorder.note(SessionEvent::Kind::Sleep, QStringLiteral("Sleep"), kStart.addSecs(1));
    recording.recorder.mark(QStringLiteral("dropped"), kStart.addSecs(2));
    recording.recorder.ingest(update(4));
    EXPECT_EQ(recording.recorder.session().events.size(), 500);
    EXPECT_EQ(recording.recorder.session().events.last().detail, QStringLiteral("Sleep"));
    EXPECT_EQ(recording.recorder.session().points.size(), 1); // points continue
}

// The update that reaches the limit is still stored, but ingest already returns false for it. The
// one at 12 s is ignored completely and leaves neither a point nor an event.
TEST(PerformanceRecorder, StopsAtTheLimit)
{
    Recording recording(10);
    EXPECT_TRUE(recording.recorder.ingest(update(8)));
    EXPECT_FALSE(recording.recorder.reachedLimit());
    EXPECT_FALSE(recording.recorder.ingest(update(10))); // recorded, but the end
    EXPECT_TRUE(recording.recorder.reachedLimit());
    EXPECT_FALSE(recording.recorder.ingest(limited(12, 50)));
    EXPECT_EQ(recording.recorder.session().points.size(), 2);
    EXPECT_TRUE(recording.recorder.session().events.isEmpty());
}

TEST(PerformanceRecorder, ChecksPointsEveryIntervalWithTheLatestAdditions)
{
    Recording recording;
    recording.recorder.ingest(update(29.9));
    EXPECT_TRUE(recording.checkpoints.isEmpty());
    // Marked before the update that triggers the checkpoint, so the saved session must already
    // contain it.
    recording.recorder.mark(QStringLiteral("now"), kStart.addSecs(30));
    recording.recorder.ingest(update(30));
    ASSERT_EQ(recording.checkpoints.size(), 1);
    EXPECT_EQ(recording.checkpoints.first().points.size(), 1); // 30 s is 0.1 s after 29.9, no new point
    EXPECT_EQ(recording.checkpoints.first().events.size(), 1);
    EXPECT_EQ(recording.checkpoints.first().end, PerformanceSession::EndReason::Recording);
    // The pair on either side of the next 30 s boundary must add one checkpoint, not two.
    recording.recorder.ingest(update(59.9));
    recording.recorder.ingest(update(60));
    EXPECT_EQ(recording.checkpoints.size(), 2);
}

// The end is the earlier of the given time and one interval past the last point, or past the start
// if there are no points. So 1 s stays 1 s, 60 s becomes 2 s, and a last point at 10 s ends the
// session at 12 s instead of 600 s.
TEST(PerformanceRecorder, FinishEndsOneIntervalPastTheLastPoint)
{
    Recording empty;
    const PerformanceSession early = empty.recorder.finish(PerformanceSession::EndReason::Stopped, kStart.addSecs(1));
    EXPECT_EQ(early.endedAt, kStart.addSecs(1));
    EXPECT_EQ(empty.recorder.finish(PerformanceSession::EndReason::Stopped, kStart.addSecs(60)).endedAt,
              kStart.addSecs(2));

    Recording recording;
    recording.recorder.ingest(update(10));
    const PerformanceSession late =
        recording.recorder.finish(PerformanceSession::EndReason::TimeLimit, kStart.addSecs(600));
    EXPECT_EQ(late.endedAt, kStart.addSecs(12));
    EXPECT_EQ(late.end, PerformanceSession::EndReason::TimeLimit);
    // finish returns a finished copy; the recorder's own session is left marked as recording.
    EXPECT_EQ(recording.recorder.session().end, PerformanceSession::EndReason::Recording);
}

} // namespace
