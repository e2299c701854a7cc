/*
 * Checks the small calculations that the health records do on their own fields: fan position,
 * battery service need, used fractions, speed limits, hottest sensors and process shares. The
 * records are filled by hand, so no hardware is read. Much of it concerns the edges, where a
 * missing or unreliable input gives no value and a result outside its range is clamped.
 */
#include "health/ProcessSnapshot.h"
#include "health/SensorInventory.h"
#include "health/SlowVitals.h"
#include "health/VitalsSample.h"

#include "core/TestPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corbelan;

namespace {

// One row of the fan table. The two flags are separate answers: a fan above its maximum is not
// also at it.
struct FanCase
{
    const char *name;
    FanReading fan;
    std::optional<double> fraction;
    bool atMaximum;
    bool exceedsMaximum;
};

// Makes GoogleTest show the row's name for a parameter. It must be in the same namespace as
// FanCase to be found.
void PrintTo(const FanCase &fanCase, std::ostream *out)
{
    *out << fanCase.name;
}

// Fixes the index at 0 and leaves the controller target empty, as neither plays a part in these
// checks.
FanReading fan(double rpm, std::optional<double> minimum, std::optional<double> maximum, bool reliable)
{
    return {0, rpm, minimum, maximum, std::nullopt, reliable};
}

class FanTable : public testing::TestWithParam<FanCase>
{
};

TEST_P(FanTable, PlacesTheSpeedInItsRange)
{
    const FanCase &expected = GetParam();
    EXPECT_EQ(expected.fan.fractionOfRange(), expected.fraction);
    EXPECT_EQ(expected.fan.atReportedMaximum(), expected.atMaximum);
    EXPECT_EQ(expected.fan.exceedsReportedMaximum(), expected.exceedsMaximum);
}

// Midway is (3600 - 1200) / (6000 - 1200) = 0.5, and speeds outside the range are clamped to 0 or
// 1. At the maximum means 97 % to 102 % of it, both included. An empty range has no fraction, as
// its width would be a zero divisor, but 1200 of 1200 is still at the maximum. The same goes for a
// missing minimum. An unreliable maximum switches off all three answers.
INSTANTIATE_TEST_SUITE_P(
    FanReading, FanTable,
    testing::Values(FanCase{"below_minimum_is_zero", fan(900, 1200, 6000, true), 0.0, false, false},
                    FanCase{"midway", fan(3600, 1200, 6000, true), 0.5, false, false},
                    // 6500 > 6120 (102 %): above the maximum, not at it.
                    FanCase{"above_maximum", fan(6500, 1200, 6000, true), 1.0, false, true},
                    FanCase{"exactly_97_percent", fan(0.97 * 6000, 1200, 6000, true), (0.97 * 6000 - 1200) / 4800, true,
                            false},
                    FanCase{"exactly_102_percent", fan(1.02 * 6000, 1200, 6000, true), 1.0, true, false},
                    FanCase{"unreliable_maximum", fan(6500, 1200, 6000, false), std::nullopt, false, false},
                    FanCase{"empty_range", fan(1200, 1200, 1200, true), std::nullopt, true, false},
                    FanCase{"no_minimum", fan(5900, std::nullopt, 6000, true), std::nullopt, true, false},
                    FanCase{"no_maximum", fan(5900, 1200, std::nullopt, true), std::nullopt, false, false}),
    [](const testing::TestParamInfo<FanCase> &row) { return std::string(row.param.name); });

// The match ignores case. "Poor" counts only as the whole text, so "Poor capacity" is not a
// service case, while "Poor, check soon" is one because it contains "check".
TEST(BatteryReadingTest, NeedsServiceWhenMacOSSaysSo)
{
    // The size must be kept in step with the rows. With too large a size the array would fill up
    // with empty conditions that expect false and pass unnoticed.
    const std::array<std::pair<std::optional<QString>, bool>, 9> table{{
        {QStringLiteral("Service Recommended"), true},
        {QStringLiteral("SERVICE BATTERY"), true},
        {QStringLiteral("Check Battery"), true},
        {QStringLiteral("Poor"), true},
        {QStringLiteral("pOOR"), true},
        {QStringLiteral("Poor capacity"), false},
        {QStringLiteral("Poor, check soon"), true},
        {QStringLiteral("Normal"), false},
        {std::nullopt, false},
    }};
    for (const auto &[condition, needsService] : table) {
        BatteryReading battery;
        battery.condition = condition;
        EXPECT_EQ(battery.needsService(), needsService) << condition.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(UsedFractionTest, StaysWithinZeroAndOne)
{
    // A total of 0 gives 0 and avoids a division by zero. Using 9 of 8 is capped at 1.
    EXPECT_EQ((MemoryReading{0, 5, 0, 0, 0, 0, std::nullopt}).usedFraction(), 0.0);
    EXPECT_EQ((MemoryReading{8, 2, 0, 0, 0, 0, std::nullopt}).usedFraction(), 0.25);
    EXPECT_EQ((MemoryReading{8, 9, 0, 0, 0, 0, std::nullopt}).usedFraction(), 1.0);

    // For disks the used part is total minus available. With 150 of 100 free it would be -50 and
    // becomes 0; with -1 free it would be 101 and is capped at 1. A total of zero or less gives 0.
    const auto disk = [](qint64 total, qint64 available) {
        return StorageReading{QStringLiteral("Macintosh HD"), total, available}.usedFraction();
    };
    EXPECT_EQ(disk(0, 10), 0.0);
    EXPECT_EQ(disk(-1, -5), 0.0);
    EXPECT_EQ(disk(100, 150), 0.0);
    EXPECT_EQ(disk(100, -1), 1.0);
    EXPECT_EQ(disk(100, 25), 0.75);
}

// Only the limit decides, not the thermal level: fair is limited at 99 and not at 100. A missing
// limit means not limited, and a negative one still counts as limited.
TEST(ThermalReadingTest, IsLimitedOnlyBelowOneHundred)
{
    EXPECT_FALSE((ThermalReading{ThermalLevel::Fair, 100}).isSpeedLimited());
    EXPECT_TRUE((ThermalReading{ThermalLevel::Fair, 99}).isSpeedLimited());
    EXPECT_TRUE((ThermalReading{ThermalLevel::Nominal, -5}).isSpeedLimited());
    EXPECT_FALSE((ThermalReading{ThermalLevel::Serious, std::nullopt}).isSpeedLimited());
}

TEST(ScalesTest, RawValuesTitlesAndOrder)
{
    // Raw values outside the scale give no level, so an unknown number is not mistaken for a
    // nearby state.
    EXPECT_EQ(thermalLevelFromRaw(3), ThermalLevel::Critical);
    EXPECT_EQ(thermalLevelFromRaw(4), std::nullopt);
    EXPECT_EQ(thermalLevelFromRaw(-1), std::nullopt);
    EXPECT_LT(ThermalLevel::Fair, ThermalLevel::Serious);
    EXPECT_EQ(title(ThermalLevel::Nominal), QStringLiteral("Nominal"));
    EXPECT_EQ(title(ThermalLevel::Serious), QStringLiteral("Serious"));

    EXPECT_EQ(memoryPressureFromRaw(4), MemoryPressure::Critical);
    // The raw values of memory pressure have gaps: 4 is critical but 3 is nothing. They can't be
    // treated as a running index.
    for (const qint64 raw : {0, 3, 5, -1})
        EXPECT_EQ(memoryPressureFromRaw(raw), std::nullopt) << raw;
    EXPECT_LT(MemoryPressure::Warning, MemoryPressure::Critical);
    // The displayed title differs from the name of the case here, so one can't be derived from the
    // other.
    EXPECT_EQ(title(MemoryPressure::Warning), QStringLiteral("Elevated"));
}

// Fills values measured over an interval as well as momentary ones, so that dropping the wrong
// group shows up in a comparison.
VitalsSample fullSample()
{
    VitalsSample sample;
    sample.time = QDateTime(QDate(2025, 3, 4), QTime(10, 0, 1, 500), Qt::UTC);
    sample.cpu = 0.42;
    sample.perCore = {0.5, 0.34};
    sample.memory = MemoryReading{16, 8, 2, 1, 3, 0, MemoryPressure::Normal};
    sample.thermal = ThermalReading{ThermalLevel::Fair, 80};
    // The battery sensor is the hottest at 95 and stands between the two CPU sensors. A maximum
    // taken over all kinds, or the first CPU entry of 71.5, would therefore give a wrong CPU
    // temperature.
    sample.temperatures = {
        {QStringLiteral("TC0P"), QStringLiteral("CPU proximity"), TemperatureReading::Kind::Cpu, 71.5},
        {QStringLiteral("TB0T"), QStringLiteral("Battery"), TemperatureReading::Kind::Battery, 95},
        {QStringLiteral("TC0D"), QStringLiteral("CPU die"), TemperatureReading::Kind::Cpu, 80},
        {QStringLiteral("TG0D"), QStringLiteral("GPU die"), TemperatureReading::Kind::Gpu, 64},
    };
    sample.fans = {fan(2000, 1200, 6000, true)};
    sample.gpuUtilization = 0.3;
    sample.gpuPowerWatts = 12;
    sample.diskReadBytesPerSecond = 1000;
    sample.diskWriteBytesPerSecond = 2000;
    sample.networkInBytesPerSecond = 3000;
    sample.networkOutBytesPerSecond = 4000;
    return sample;
}

TEST(VitalsSampleTest, HottestReadingOfItsKindOnly)
{
    VitalsSample sample = fullSample();
    EXPECT_EQ(sample.cpuCelsius(), 80.0);
    EXPECT_EQ(sample.gpuCelsius(), 64.0);
    // With its CPU sensors gone the sample has no CPU temperature. It does not fall back to the
    // GPU or battery, nor to 0.
    sample.temperatures.removeIf(
        [](const TemperatureReading &reading) { return reading.kind == TemperatureReading::Kind::Cpu; });
    EXPECT_EQ(sample.cpuCelsius(), std::nullopt);
}

TEST(VitalsSampleTest, InstantaneousFormDropsOnlyIntervalValues)
{
    const VitalsSample sample = fullSample();
    // Built by clearing fields from a copy, so the comparison also covers the fields that must
    // stay. Load and the disk and network rates need two readings; temperatures, fans and GPU
    // values do not.
    VitalsSample expected = sample;
    expected.cpu.reset();
    expected.perCore = {};
    expected.diskReadBytesPerSecond.reset();
    expected.diskWriteBytesPerSecond.reset();
    expected.networkInBytesPerSecond.reset();
    expected.networkOutBytesPerSecond.reset();
    EXPECT_EQ(sample.instantaneousOnly(), expected);
    EXPECT_EQ(sample.instantaneousOnly().gpuPowerWatts, 12.0);
}

TEST(ProcessSnapshotTest, SplitsProcessorUseIntoShownOtherAndUnmeasured)
{
    // The listed processes use 40 + 25.5 = 65.5, and 80 was measured in all, so 14.5 belongs to
    // others. Without a figure for the whole machine the unmeasured part is unknown, not 0.
    ProcessSnapshot snapshot{{{12, QStringLiteral("kernel_task"), 40, 1}, {90, QStringLiteral("Safari"), 25.5, 2}},
                             30,
                             400,
                             80,
                             std::nullopt};
    EXPECT_EQ(snapshot.unmeasuredCPUPercent(), std::nullopt);
    EXPECT_EQ(snapshot.otherMeasuredCPUPercent(), 14.5);
    // 95 - 80 leaves 15 unmeasured.
    snapshot.allCPUPercent = 95;
    EXPECT_EQ(snapshot.unmeasuredCPUPercent(), 15.0);
    // The total can be below the measured sum; 70 - 80 would be -10 and is raised to 0. The same
    // holds below, where 50 - 65.5 becomes 0.
    snapshot.allCPUPercent = 70;
    EXPECT_EQ(snapshot.unmeasuredCPUPercent(), 0.0);
    snapshot.measuredCPUPercent = 50;
    EXPECT_EQ(snapshot.otherMeasuredCPUPercent(), 0.0);
    EXPECT_EQ((ProcessSnapshot{{}, 0, 0, 7, std::nullopt}).otherMeasuredCPUPercent(), 7.0);
}

// The process name is not part of the identity. An empty reason still leaves the second dash, so
// the parts keep their places.
TEST(SleepBlockerTest, IdentityJoinsPidKindAndReason)
{
    EXPECT_EQ(
        (SleepBlocker{412, QStringLiteral("Music"), SleepBlocker::Kind::Display, QStringLiteral("Playing video")}).id(),
        QStringLiteral("412-display-Playing video"));
    EXPECT_EQ((SleepBlocker{7, QStringLiteral("backupd"), SleepBlocker::Kind::System, QString()}).id(),
              QStringLiteral("7-system-"));
}

TEST(SensorInventoryTest, ReasonsTakePartInEquality)
{
    EXPECT_EQ(SensorInventory::unknown().fans, MetricAvailability::unavailable(QStringLiteral("Not checked yet")));
    EXPECT_EQ(SensorInventory::unknown().profile, std::nullopt);
    // Replacing a single entry in a copy must be enough to make two inventories differ.
    SensorInventory changed = SensorInventory::unknown();
    changed.gpu = MetricAvailability::unavailable(QStringLiteral("Not checked"));
    EXPECT_NE(changed, SensorInventory::unknown());
    EXPECT_NE(MetricAvailability::available(), MetricAvailability::notPresent());
}

} // namespace
