/*
 * Pins down how a recorded performance session is built, written as JSON and read back. A vitals
 * sample becomes a point, points gather in a session, and the session goes through toJson and
 * performanceSessionFromJson, after which it must equal the one that was written. The decoding
 * tests share one valid recording, kSessionJson, and the rejection test spoils single keys in a
 * fresh copy of it, so that text has to stay readable for the rejections to mean anything. The
 * last tests cover values worked out from a session: its duration, its summary and the text
 * identifiers of its events.
 */
#include "foundation/JsonCoding.h"
#include "health/PerformanceSession.h"
#include "health/SessionJson.h"
#include "health/VitalsSample.h"

#include "core/TestPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corbelan;

namespace {

// Malformed text gives an empty object here, not an error, so a typo in a literal shows up as
// missing keys in the test that uses it.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

const QDateTime kStart = QDateTime(QDate(2025, 3, 1), QTime(9, 15), Qt::UTC);
// The id is in lower case and "extra" is a key the decoder doesn't know; the round-trip test
// relies on both.
const char *kSessionJson = R"({"version":2,"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"Export",
    "startedAt":"2025-03-01T09:15:00Z","end":"recording","sampleInterval":2,"extra":true,
    "context":{"logicalCores":8,"memoryBytes":17179869184},"points":[{"t":0}],"processes":[],"events":[]})";

TEST(SessionPoint, TakesTheFastestFanAndItsOwnRange)
{
    VitalsSample sample;
    sample.cpu = 0.4;
    // The second and third fans tie at 2000 and the earlier one must win: the third has a reliable
    // range, while the test expects no fraction.
    sample.fans = {{0, 1200, 1000, 6000, std::nullopt, true},
                   {1, 2000, 1200, 6000, std::nullopt, false},
                   {2, 2000, 1000, 3000, std::nullopt, true}};
    sample.memory = MemoryReading{16, 8, 0, 0, 0, 3, std::nullopt};
    sample.thermal = ThermalReading{ThermalLevel::Fair, std::nullopt};
    sample.gpuPowerWatts = 7.25;
    const SessionPoint point = SessionPoint::from(4.5, sample);
    EXPECT_EQ(point.fanRPM, 2000.0);
    EXPECT_EQ(point.fanFraction, std::nullopt); // the second fan has no reliable ceiling
    EXPECT_EQ(point.memoryUsed, 8u);
    EXPECT_EQ(point.swap, 3u);
    EXPECT_EQ(point.pressure, std::nullopt);
    EXPECT_EQ(point.thermal, 1);
    EXPECT_EQ(point.speedLimit, std::nullopt);
    // Watts are rounded to one decimal with halves going up. 7.25 is exact in binary, so rounding
    // half to even would give 7.2.
    EXPECT_EQ(point.gpuWatts, 7.3);

    sample.gpuPowerWatts = 0.04;
    sample.fans.clear();
    sample.memory.reset();
    const QJsonObject json = toJson(SessionPoint::from(1, sample));
    // 0.04 rounds to zero but is still a reading. The default of -1 tells a stored zero from a key
    // that was left out.
    EXPECT_EQ(json.value(QStringLiteral("gw")).toDouble(-1), 0.0);
    for (const char *key : {"fr", "ff", "mu", "sw", "mp", "sl"})
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
}

TEST(SessionJson, UsesShortKeysAndKeepsOtherAndRestApart)
{
    SessionPoint point;
    point.t = 3.5;
    point.memoryUsed = 1024;
    point.pressure = 2;
    point.fanFraction = 0.25;
    const QJsonObject json = toJson(point);
    EXPECT_EQ(json, object(R"({"t":3.5,"mu":1024,"mp":2,"ff":0.25})"));
    EXPECT_EQ(sessionPointFromJson(json), point);

    // The short keys are easy to swap: "other" fills the unattributed share and "rest" the other
    // measured one.
    const SessionProcessFrame frame = sessionProcessFrameFromJson(object(R"({"t":1,"top":[],"other":12.5,"rest":3})"));
    EXPECT_EQ(frame.unattributedCPUPercent, 12.5);
    EXPECT_EQ(frame.otherMeasuredCPUPercent, 3.0);
    EXPECT_EQ(frame.unmeasuredCount, std::nullopt) << "older recordings kept no count";
    EXPECT_EQ(sessionProcessFrameFromJson(object(R"({"t":1,"top":[],"other":1})")).otherMeasuredCPUPercent,
              std::nullopt);
    const SessionProcessFrame counted{1, {}, 12.5, 3, 274};
    EXPECT_EQ(toJson(counted), object(R"({"t":1,"top":[],"other":12.5,"rest":3,"unmeasured":274})"));
    EXPECT_EQ(sessionProcessFrameFromJson(toJson(counted)), counted);
    // Unlike "rest" and "unmeasured", "other" is required, so its absence is an error and not an
    // empty value.
    EXPECT_THROW((void)sessionProcessFrameFromJson(object(R"({"t":1,"top":[],"rest":3})")), JsonDecodeError);
}

TEST(SessionJson, PointWithOnlyTimeHasNoReadings)
{
    // A null reading counts as absent and a time of 0 equals the default, so the result matches an
    // untouched point.
    EXPECT_EQ(sessionPointFromJson(object(R"({"t":0,"cpu":null})")), SessionPoint{});
    EXPECT_EQ(sessionPointFromJson(object(R"({"t":7})")).t, 7);
    EXPECT_THROW((void)sessionPointFromJson(object(R"({"cpu":0.5})")), JsonDecodeError);
    EXPECT_THROW((void)sessionPointFromJson(object(R"({"t":1,"mu":-1})")), JsonDecodeError);
}

TEST(SessionJson, SessionRoundTripsAndIgnoresUnknownKeys)
{
    const PerformanceSession read = performanceSessionFromJson(object(kSessionJson));
    EXPECT_EQ(read.version, 2);
    EXPECT_EQ(read.id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_EQ(read.startedAt, kStart);
    EXPECT_EQ(read.points.size(), 1);

    PerformanceSession session = PerformanceSession::create(read.id, QStringLiteral("A"), kStart, 2, {});
    session.context.profile = ThermalProfile::unknownIntel();
    session.context.rootPatchesMatch = false;
    session.context.thermalSource = ThermalSource::KernelThermalZones;
    // 90 seconds after 09:15:00 gives the 09:16:30Z expected in the JSON below.
    session.endedAt = kStart.addSecs(90);
    session.end = PerformanceSession::EndReason::TimeLimit;
    session.events.append({12.5, SessionEvent::Kind::Marker, QStringLiteral("Slow")});
    session.processes.append({2, {{42, QStringLiteral("mds"), 30, 5000}}, 4, 1});
    const QJsonObject json = toJson(session);
    // Ids are written in upper case without braces, although this one was read in lower case.
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(json.value(QStringLiteral("endedAt")).toString(), QStringLiteral("2025-03-01T09:16:30Z"));
    EXPECT_EQ(performanceSessionFromJson(json), session);

    const QJsonObject fresh = toJson(PerformanceSession::create(read.id, QStringLiteral("B"), kStart, 2, {}));
    EXPECT_FALSE(fresh.contains(QStringLiteral("endedAt")));
    for (const char *key : {"points", "processes", "events"})
        EXPECT_EQ(fresh.value(QLatin1String(key)).toArray().size(), 0) << key;
}

TEST(SessionJson, RejectsWhatItCannotRead)
{
    // Each row overwrites one key of the valid recording. The rows with a trailing newline matter
    // because a pattern that ends in a plain $ would let one through.
    const struct
    {
        const char *key;
        QJsonValue value;
    } bad[] = {
        {"end", QStringLiteral("finished")},
        {"startedAt", QStringLiteral("2025-03-01T09:15:00.250Z")},
        {"startedAt", QStringLiteral("2025-03-01 09:15:00")},
        {"startedAt", QStringLiteral("2025-03-01T09:15:00Z\n")},
        {"id", QStringLiteral("not-a-uuid")},
        {"id", QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e\n")},
        {"points", QJsonValue::Null},
        {"events", QJsonArray{QJsonObject{{"t", 1}, {"kind", "shout"}, {"detail", ""}}}},
    };
    for (const auto &[key, value] : bad) {
        // Parsed anew for each row, so the exception can come from that row's value alone.
        QJsonObject json = object(kSessionJson);
        json.insert(QLatin1String(key), value);
        EXPECT_THROW((void)performanceSessionFromJson(json), JsonDecodeError) << key;
    }
    EXPECT_THROW((void)decodeSessionIndex(R"([{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"x",
        "startedAt":"2025-03-01T09:15:00Z","duration":1,"end":"paused","markers":0}])"),
                 JsonDecodeError);

    PerformanceSession session = performanceSessionFromJson(object(kSessionJson));
    // JSON has no NaN, and Qt would write null, which reads back as an absent value. Throwing
    // keeps the reading from vanishing unnoticed.
    session.points.first().cpu = std::nan("");
    EXPECT_THROW((void)encodeSession(session), JsonEncodeError);
}

TEST(PerformanceSession, DurationAndSummaryFollowThePoints)
{
    PerformanceSession session = PerformanceSession::create(QUuid::createUuid(), QStringLiteral("S"), kStart, 2, {});
    const PerformanceSessionSummary empty = session.summary();
    EXPECT_EQ(empty.duration, 0);
    EXPECT_EQ(empty.markers, 0);
    EXPECT_EQ(empty.peakCPU, std::nullopt);
    EXPECT_EQ(empty.maxPressure, std::nullopt);

    SessionPoint a;
    a.t = 0;
    a.pressure = 1;
    a.speedLimit = 100;
    a.cpu = 0.9;
    SessionPoint b;
    b.t = 50;
    b.pressure = 4;
    b.speedLimit = 85;
    SessionPoint c;
    c.t = 42.5;
    c.pressure = 2;
    // The times run 0, 50, 42.5 on purpose. Only the first point has a CPU value, so the peak is
    // 0.9; the lowest speed limit is min(100, 85) = 85 and the highest pressure max(1, 4, 2) = 4.
    session.points = {a, b, c};
    session.events = {
        {1, SessionEvent::Kind::Marker, {}}, {2, SessionEvent::Kind::Note, {}}, {3, SessionEvent::Kind::Marker, {}}};
    const PerformanceSessionSummary summary = session.summary();
    EXPECT_EQ(summary.duration, 42.5); // the last point in order, not the largest t
    EXPECT_EQ(summary.markers, 2);
    EXPECT_EQ(summary.peakCPU, 0.9);
    EXPECT_EQ(summary.minSpeedLimit, 85);
    EXPECT_EQ(summary.maxPressure, 4);

    // A recorded end time takes precedence over the points: 20 seconds, not 42.5.
    session.endedAt = kStart.addSecs(20);
    EXPECT_EQ(session.duration(), 20);
}

TEST(SessionEvent, IdentifierIsKindAndShortestTime)
{
    EXPECT_EQ((SessionEvent{12.5, SessionEvent::Kind::Marker, QStringLiteral("a")}.id()),
              QStringLiteral("marker-12.5"));
    EXPECT_EQ((SessionEvent{30, SessionEvent::Kind::Marker, QStringLiteral("b")}.id()), QStringLiteral("marker-30.0"));
    EXPECT_EQ((SessionEvent{0.1, SessionEvent::Kind::SpeedLimit, {}}.id()), QStringLiteral("speedLimit-0.1"));
    // Whole numbers keep a ".0", and large ones are written out in full without an exponent.
    EXPECT_EQ(shortestDecimal(-18), QStringLiteral("-18.0"));
    EXPECT_EQ(shortestDecimal(1e21), QStringLiteral("1000000000000000000000.0"));
}

} // namespace
