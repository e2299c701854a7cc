/*
 * Checks the JSON form of the health readings in both directions: toJson writes them and the
 * matching FromJson functions read them back. Fixtures with known values are encoded and compared
 * either with literal JSON, which pins key names and enum values, or with the fixture itself after
 * decoding, which shows that nothing was lost. Malformed documents go through one parameterized
 * test that looks only at the key path carried by JsonDecodeError. The last test covers the other
 * direction, where toJson must refuse a value that JSON cannot hold.
 */
#include "health/HealthJson.h"

#include "core/TestPrinters.h"
#include "foundation/JsonCoding.h"
#include "health/ProcessSnapshot.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corbelan;

namespace {

QJsonObject json(const char *text)
{
    return parseJsonObject(QByteArray(text), QStringLiteral("test document"));
}

// Sets a value for each of the 13 keys the sample test counts, so a reading dropped in either
// direction breaks equality. The time has 500 ms to show that fractions of a second survive, and
// the memory reading holds the largest quint64, which neither a signed 64-bit integer nor a double
// can represent exactly.
VitalsSample fullSample()
{
    VitalsSample sample;
    sample.time = QDateTime(QDate(2025, 3, 4), QTime(10, 0, 1, 500), Qt::UTC);
    sample.cpu = 0.42;
    sample.perCore = {0.5, 0.34};
    sample.memory =
        MemoryReading{17179869184ULL, 8, 2, 1, 3, std::numeric_limits<quint64>::max(), MemoryPressure::Critical};
    sample.thermal = ThermalReading{ThermalLevel::Serious, 80};
    sample.temperatures = {
        {QStringLiteral("TC0P"), QStringLiteral("CPU proximity"), TemperatureReading::Kind::Cpu, 71.5}};
    sample.fans = {{1, 2000, 1200, 6000, 2100, true}};
    sample.gpuUtilization = 0.3;
    sample.gpuPowerWatts = 12;
    sample.diskReadBytesPerSecond = 1000;
    sample.diskWriteBytesPerSecond = 2000;
    sample.networkInBytesPerSecond = 3000;
    sample.networkOutBytesPerSecond = 4000;
    return sample;
}

// The display count is spelled qint64{2} so that it has the field's own integer type inside the
// braces, where a narrowing conversion would not compile.
SlowVitals fullSlow()
{
    BatteryReading battery{81, true, true, 412, 88, 1000, QStringLiteral("Normal"), 31.5};
    return {QDateTime(QDate(2025, 3, 4), QTime(10, 0, 21), Qt::UTC), battery,
            StorageReading{QStringLiteral("Macintosh HD"), 500000000000, 120000000000},
            QList<SleepBlocker>{
                {412, QStringLiteral("Music"), SleepBlocker::Kind::Display, QStringLiteral("Playing video")}},
            qint64{2}};
}

TEST(HealthJsonTest, SampleKeepsItsFieldNamesAndMillisecondsRoundTrip)
{
    // The enum numbers are part of the format: Serious is written as 2 and Critical as 4. Changing
    // either would make documents already written read differently.
    const QJsonObject written = toJson(fullSample());
    EXPECT_EQ(written.value(QStringLiteral("time")).toString(), QStringLiteral("2025-03-04T10:00:01.500Z"));
    EXPECT_EQ(written.value(QStringLiteral("thermal")).toObject(), json(R"({"level": 2, "cpuSpeedLimit": 80})"));
    EXPECT_EQ(written.value(QStringLiteral("memory")).toObject().value(QStringLiteral("pressure")), 4);
    EXPECT_EQ(written.value(QStringLiteral("temperatures")).toArray().first().toObject(),
              json(R"({"key": "TC0P", "label": "CPU proximity", "kind": "cpu", "celsius": 71.5})"));
    // One key for each reading set in fullSample. A newly written key fails here until the fixture
    // and this count are extended with it.
    EXPECT_EQ(written.keys().size(), 13);
    // Through text and back, as a file would carry it.
    const QJsonObject reread = parseJsonObject(QJsonDocument(written).toJson(), QStringLiteral("sample"));
    EXPECT_EQ(vitalsSampleFromJson(reread), fullSample());
}

TEST(HealthJsonTest, SlowReadingsAndProcessesRoundTrip)
{
    EXPECT_EQ(slowVitalsFromJson(toJson(fullSlow())), fullSlow());
    EXPECT_EQ(toJson(fullSlow()).value(QStringLiteral("sleepBlockers")).toArray().first().toObject(),
              json(R"({"pid": 412, "process": "Music", "kind": "display", "reason": "Playing video"})"));

    // The last field is empty, and the comparison covers the whole object, so writing a null or an
    // extra key for it would fail.
    const ProcessSnapshot snapshot{{{90, QStringLiteral("Safari"), 25.5, 734003200}}, 30, 400, 80, std::nullopt};
    EXPECT_EQ(toJson(snapshot), json(R"({"top": [{"pid": 90, "name": "Safari", "cpuPercent": 25.5,
        "memoryBytes": 734003200}], "measuredCount": 30, "totalCount": 400, "measuredCPUPercent": 80})"));
    EXPECT_EQ(processSnapshotFromJson(toJson(snapshot)), snapshot);
}

// Absence has one written form, a missing key, but two accepted ones, since an explicit null
// decodes to the same empty optional. The two battery booleans are not optional and are therefore
// written even when false.
TEST(HealthJsonTest, AbsentOptionalsAreLeftOutAndNullReadsAsAbsent)
{
    const BatteryReading bare{std::nullopt, false,        true,         std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const QJsonObject written = toJson(bare);
    EXPECT_EQ(written, json(R"({"isCharging": false, "onExternalPower": true})"));
    EXPECT_EQ(batteryReadingFromJson(written), bare);

    // The key "future" is unknown to the decoder and must be ignored, so a document with
    // additional keys still loads.
    const SlowVitals decoded = slowVitalsFromJson(json(R"({"time": "2025-03-04T10:00:21Z", "battery": null,
        "startupDisk": null, "sleepBlockers": null, "displayCount": null, "future": 1})"));
    // The parentheses around the expected value are needed: the preprocessor does not treat braces
    // as grouping, so the commas inside would split it into several macro arguments.
    EXPECT_EQ(decoded, (SlowVitals{QDateTime(QDate(2025, 3, 4), QTime(10, 0, 21), Qt::UTC), std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt}));
    EXPECT_EQ(toJson(decoded).keys(), QStringList{QStringLiteral("time")});
}

// One row of the failure table: a label for the test's name, a call expected to throw, and the key
// path the error must report.
struct BadDocument
{
    const char *name;
    std::function<void()> decode;
    const char *path;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter. Without it a failing row would be printed as raw bytes.
void PrintTo(const BadDocument &document, std::ostream *out)
{
    *out << document.name;
}

class BadDocumentTable : public testing::TestWithParam<BadDocument>
{
};

// A decode that returns normally has to be failed by hand, as no assertion would run otherwise. An
// exception of another type is not caught here and GoogleTest reports it as a failure.
TEST_P(BadDocumentTable, FailsNamingTheKey)
{
    try {
        GetParam().decode();
        ADD_FAILURE() << "decoded";
    } catch (const JsonDecodeError &error) {
        EXPECT_EQ(error.path(), QString::fromUtf8(GetParam().path));
    }
}

// The members shared by the sample rows, without the outer braces, which sampleWith adds. Having
// them valid leaves the row's own text as the only reason to fail.
const char *kSampleStart = R"("time": "2025-03-04T10:00:01Z", "perCore": [], "fans": [])";

// The returned function keeps only the pointer, so `rest` must outlive it; the string literals
// passed here last for the whole program. Both texts are filled in by one arg call, so a percent
// sign followed by a digit in the first would not be replaced again by the second.
std::function<void()> sampleWith(const char *rest)
{
    return [rest] {
        (void)vitalsSampleFromJson(json(QStringLiteral("{%1, %2}")
                                            .arg(QString::fromUtf8(kSampleStart), QString::fromUtf8(rest))
                                            .toUtf8()
                                            .constData()));
    };
}

// Paths join nested keys with a dot and count array elements from zero: in the row with two
// temperatures the first is valid, so the error names temperatures[1].kind. The values sit just
// outside what is accepted, such as levels -1 and 4, or pressure 3, which lies below the valid 4.
// The pid 4294967296 is 2^32 and would turn into 0 if it were cut to 32 bits. The closing lambda
// names each test, so row names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HealthJson, BadDocumentTable,
    testing::Values(
        BadDocument{"thermal_level_4", [] { (void)thermalReadingFromJson(json(R"({"level": 4})")); }, "level"},
        BadDocument{"nested_thermal_level", sampleWith(R"("temperatures": [], "thermal": {"level": -1})"),
                    "thermal.level"},
        BadDocument{"memory_pressure_3",
                    [] {
                        (void)memoryReadingFromJson(json(R"({"totalBytes": 1, "usedBytes": 1, "wiredBytes": 0,
                            "compressedBytes": 0, "cachedBytes": 0, "swapUsedBytes": 0, "pressure": 3})"));
                    },
                    "pressure"},
        BadDocument{"negative_byte_count",
                    [] {
                        (void)processActivityFromJson(
                            json(R"({"pid": 1, "name": "a", "cpuPercent": 0, "memoryBytes": -1})"));
                    },
                    "memoryBytes"},
        BadDocument{"unknown_temperature_kind",
                    sampleWith(R"("temperatures": [{"key": "T", "label": "T", "kind": "cpu", "celsius": 1},
                        {"key": "T", "label": "T", "kind": "fan", "celsius": 3}])"),
                    "temperatures[1].kind"},
        BadDocument{"missing_celsius", sampleWith(R"("temperatures": [{"key": "T", "label": "T", "kind": "cpu"}])"),
                    "temperatures[0].celsius"},
        BadDocument{"missing_temperatures", sampleWith(R"("cpu": 0.5)"), "temperatures"},
        BadDocument{"battery_without_booleans", [] { (void)batteryReadingFromJson(json(R"({"percent": 50})")); },
                    "isCharging"},
        BadDocument{
            "unknown_blocker_kind",
            [] { (void)sleepBlockerFromJson(json(R"({"pid": 1, "process": "a", "kind": "network", "reason": ""})")); },
            "kind"},
        BadDocument{"pid_beyond_32_bits",
                    [] {
                        (void)sleepBlockerFromJson(
                            json(R"({"pid": 4294967296, "process": "a", "kind": "system", "reason": ""})"));
                    },
                    "pid"},
        BadDocument{"fan_without_reliability", [] { (void)fanReadingFromJson(json(R"({"index": 0, "rpm": 1})")); },
                    "maximumIsReliable"}),
    [](const testing::TestParamInfo<BadDocument> &row) { return std::string(row.param.name); });

// JSON has no notation for NaN or infinity, so encoding must throw instead of writing a substitute
// that would read back as something else.
TEST(HealthJsonTest, NonFiniteNumbersFailToEncode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    VitalsSample sample = fullSample();
    sample.perCore = {0.5, nan};
    EXPECT_THROW((void)toJson(sample), JsonEncodeError);
    // Starting again from the full sample removes the previous bad value; otherwise the next throw
    // could still come from that one and prove nothing about the new field.
    sample = fullSample();
    sample.temperatures.first().celsius = infinity;
    EXPECT_THROW((void)toJson(sample), JsonEncodeError);
    sample = fullSample();
    sample.networkOutBytesPerSecond = -infinity;
    EXPECT_THROW((void)toJson(sample), JsonEncodeError);

    BatteryReading battery;
    battery.celsius = nan;
    EXPECT_THROW((void)toJson(battery), JsonEncodeError);
    EXPECT_THROW((void)toJson(ProcessSnapshot{{}, 0, 0, 0, nan}), JsonEncodeError);
}

} // namespace
