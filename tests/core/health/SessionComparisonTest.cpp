/*
 * Compares two recordings and checks when differences are judged, how each row is rated and what
 * the summary says. The helper builds a pair of two-point recordings, compare turns them into
 * rows, and rowOf picks one out by its metric. Length and average CPU come first: unless both
 * recordings are long enough and similarly loaded, the rows are for reference only.
 */
#include "health/SessionComparison.h"
#include "health/PerformanceSession.h"

#include "core/TestPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

using Change = SessionComparison::Row::Change;

// Two points, at 0 s and at `last` s, both with `cpu`, and `change` applied to both.
PerformanceSession recording(double cpu, double last = 60, void (*change)(SessionPoint &, int) = nullptr)
{
    // The start time is left null, since length here comes from the times of the points.
    PerformanceSession session =
        PerformanceSession::create(QUuid::createUuid(), QStringLiteral("S"), QDateTime(), 2, {});
    for (const double t : {0.0, last}) {
        SessionPoint point;
        point.t = t;
        point.cpu = cpu;
        // The size before appending is the index, 0 for the first point and 1 for the second, so a
        // callback can change just one of them.
        if (change)
            change(point, static_cast<int>(session.points.size()));
        session.points.append(point);
    }
    return session;
}

// Returns nothing when the metric has no row, so a test can also check that a row was left out.
std::optional<SessionComparison::Row> rowOf(const SessionComparison &comparison, const QString &metric)
{
    for (const SessionComparison::Row &row : comparison.rows) {
        if (row.metric == metric)
            return row;
    }
    return std::nullopt;
}

// Average loads of 30% and 45% are too far apart to judge, while 30% and 38% are close enough.
// Missing CPU readings count as different workloads too.
TEST(SessionComparison, JudgesOnlySimilarLongWorkloads)
{
    const auto hot = [](SessionPoint &p, int) { p.cpuCelsius = 80; };
    SessionComparison comparison = SessionComparison::compare(recording(0.30, 60, hot), recording(0.45, 60, hot));
    EXPECT_FALSE(comparison.comparable);
    EXPECT_EQ(
        comparison.summary(),
        QStringLiteral("The workloads differ (average CPU 30% before, 45% after), so temperatures, fans and speed "
                       "limits aren’t judged. Record the same task both times to compare."));
    // The rows are still listed with their values; only the verdict is withheld.
    ASSERT_EQ(comparison.rows.size(), 3);
    for (const SessionComparison::Row &row : comparison.rows)
        EXPECT_EQ(row.change, Change::NotJudged) << row.metric.toStdString();

    EXPECT_TRUE(SessionComparison::compare(recording(0.30), recording(0.38)).comparable);

    // The loads differ widely as well, but the summary gives the length as the reason. 59.9 s is
    // just under the minute and isn't rounded up.
    comparison = SessionComparison::compare(recording(0.30, 59.9), recording(0.80));
    EXPECT_TRUE(comparison.tooShort);
    EXPECT_EQ(comparison.summary(),
              QStringLiteral("At least one recording is shorter than a minute, so these numbers are "
                             "shown for reference only."));

    // Both points lose their CPU value, so the average is absent: its row disappears and the
    // summary shows a dash in its place.
    PerformanceSession unloaded = recording(0.3);
    for (SessionPoint &point : unloaded.points)
        point.cpu.reset();
    comparison = SessionComparison::compare(unloaded, recording(0.3));
    EXPECT_FALSE(rowOf(comparison, QStringLiteral("Average CPU")));
    // The first 36 characters end just after the dash, which leaves the second average out of the
    // check.
    EXPECT_EQ(comparison.summary().left(36), QStringLiteral("The workloads differ (average CPU — "));

    const PerformanceSession empty =
        PerformanceSession::create(QUuid::createUuid(), QStringLiteral("E"), QDateTime(), 2, {});
    // Without points the length falls short of a minute, and there are no metrics to make rows
    // from.
    comparison = SessionComparison::compare(empty, empty);
    EXPECT_TRUE(comparison.tooShort);
    EXPECT_TRUE(comparison.rows.isEmpty());
}

// The pairs sit on both sides of each tolerance, which itself still counts as the same: 3 °C
// against 3.5 °C for average temperature, 4 against 5 points for the speed limit, 150 against 151
// rpm for fans. For temperatures and fans a rise is worse, for the speed limit a fall is. In
// limited_share one of two samples is below 100, which gives 50% of the session.
TEST(SessionComparison, RowsAreJudgedAgainstTheirTolerances)
{
    const QLocale previous;
    // The fan speeds are expected with a comma between thousands, as in "2,150 rpm".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char *name;
        void (*before)(SessionPoint &, int);
        void (*after)(SessionPoint &, int);
        const char *metric;
        Change change;
        const char *afterText;
    } cases[] = {
        {"temperature_within", [](SessionPoint &p, int) { p.cpuCelsius = 70; },
         [](SessionPoint &p, int) { p.cpuCelsius = 73; }, "Average CPU temperature", Change::Same, "73 °C"},
        {"temperature_worse", [](SessionPoint &p, int) { p.cpuCelsius = 70; },
         [](SessionPoint &p, int) { p.cpuCelsius = 73.5; }, "Average CPU temperature", Change::Worse, "74 °C"},
        {"temperature_better", [](SessionPoint &p, int) { p.cpuCelsius = 73.5; },
         [](SessionPoint &p, int) { p.cpuCelsius = 70; }, "Average CPU temperature", Change::Better, "70 °C"},
        {"limit_within", [](SessionPoint &p, int) { p.speedLimit = 100; },
         [](SessionPoint &p, int) { p.speedLimit = 96; }, "Lowest speed limit", Change::Same, "96%"},
        {"limit_worse", [](SessionPoint &p, int) { p.speedLimit = 100; },
         [](SessionPoint &p, int i) { p.speedLimit = i == 0 ? 95 : 100; }, "Lowest speed limit", Change::Worse, "95%"},
        {"limited_share", [](SessionPoint &p, int) { p.speedLimit = 100; },
         [](SessionPoint &p, int i) { p.speedLimit = i == 0 ? 95 : 100; }, "Time speed-limited", Change::Worse,
         "50% of the session"},
        {"fans_within", [](SessionPoint &p, int) { p.fanRPM = 2000; }, [](SessionPoint &p, int) { p.fanRPM = 2150; },
         "Peak fan speed", Change::Same, "2,150 rpm"},
        {"fans_worse", [](SessionPoint &p, int) { p.fanRPM = 2000; }, [](SessionPoint &p, int) { p.fanRPM = 2151; },
         "Peak fan speed", Change::Worse, "2,151 rpm"},
        {"gpu_better", [](SessionPoint &p, int) { p.gpuCelsius = 90; }, [](SessionPoint &p, int) { p.gpuCelsius = 80; },
         "Hottest GPU", Change::Better, "80 °C"},
    };
    for (const auto &row : cases) {
        // Equal loads and a full minute on both sides keep the pair comparable, so each verdict
        // comes from the changed reading.
        const SessionComparison comparison =
            SessionComparison::compare(recording(0.5, 60, row.before), recording(0.5, 60, row.after));
        ASSERT_TRUE(comparison.comparable) << row.name;
        const auto found = rowOf(comparison, QString::fromUtf8(row.metric));
        ASSERT_TRUE(found) << row.name;
        EXPECT_EQ(found->change, row.change) << row.name;
        // The text is rounded but the verdict is not: 73.5 °C reads "74 °C", yet it is judged on
        // the 3.5 °C difference.
        EXPECT_EQ(found->after, QString::fromUtf8(row.afterText)) << row.name;
    }
    QLocale::setDefault(previous);

    const auto cooler = [](SessionPoint &p, int) { p.cpuCelsius = 60; };
    // 63.5 to 60 °C is a drop of 3.5 °C, just past the tolerance, and makes the single "better" in
    // the summary.
    const auto warm = [](SessionPoint &p, int) { p.cpuCelsius = 63.5; };
    const SessionComparison comparison =
        SessionComparison::compare(recording(0.5, 60, warm), recording(0.5, 60, cooler));
    EXPECT_EQ(comparison.summary(),
              QStringLiteral("1 better, 0 worse than the earlier recording, with similar workloads. "
                             "Room temperature also affects these readings."));
    // Without a better or worse row the summary uses a sentence of its own instead of counting
    // zeros.
    EXPECT_EQ(SessionComparison::compare(recording(0.5), recording(0.5)).summary(),
              QStringLiteral("No difference beyond normal variation between these recordings."));
}

} // namespace
