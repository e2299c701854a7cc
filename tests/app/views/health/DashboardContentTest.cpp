/*
 * Checks the functions that turn vitals samples, sensor availability, disk and battery readings
 * into the dials, rows, chips and layout of the health dashboard. Readings go in and plain content
 * values come out, so no widget is built. The helpers prepare samples and inventories with little
 * set, and each test fills in what it needs. Many cases sit on both sides of a limit or use
 * absent, zero or impossible readings, because the choice of tone, dial or fallback changes there.
 */
#include "views/health/DashboardContent.h"
#include "app/views/health/HealthViewTesting.h"
#include "health/ThermalProfile.h"

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace DashboardContent;
using testing::fan;
using testing::temperature;
using Kind = TemperatureReading::Kind;

// A metric that is not asked for stays unknown; it is not marked as unavailable.
SensorInventory inventory(bool temperatures, bool fans)
{
    SensorInventory result = SensorInventory::unknown();
    if (temperatures)
        result.temperatures = MetricAvailability::available();
    if (fans)
        result.fans = MetricAvailability::available();
    return result;
}

// The thermal level is Nominal, so a caution tone on the processor dial must come from the load or
// from the speed limit.
VitalsSample cpuSample(std::optional<double> cpu, std::optional<qint64> limit = std::nullopt)
{
    VitalsSample sample;
    sample.cpu = cpu;
    sample.thermal = ThermalReading{ThermalLevel::Nominal, limit};
    return sample;
}

TEST(ClusterDials, BeforeTheFirstSample)
{
    // With no sample there are still three dials, and the third is the thermal state. A fourth
    // needs a fan or graphics reading.
    const QList<Dial> dials = clusterDials(std::nullopt, {}, SensorInventory::unknown(), 8);
    ASSERT_EQ(dials.size(), 3);
    EXPECT_EQ(dials[0].id, "cpu");
    EXPECT_EQ(dials[0].caption, "8 logical cores");
    EXPECT_FALSE(dials[0].fraction);
    EXPECT_EQ(dials[0].spoken, "Waiting for first reading");
    EXPECT_EQ(dials[0].tone, Tone::Info);
    EXPECT_EQ(dials[1].caption, "Reading…");
    EXPECT_EQ(dials[1].value, "");
    EXPECT_EQ(dials[2].id, "thermal");
    EXPECT_EQ(dials[2].value, "");
    EXPECT_EQ(dials[2].spoken, "Waiting");
    EXPECT_EQ(cpuSensorCount(std::nullopt), 0);
}

TEST(ClusterDials, CpuCaptionToneAndSpokenValue)
{
    struct Case
    {
        std::optional<double> cpu;
        std::optional<qint64> limit;
        QList<double> perCore;
        QString caption;
        Tone tone;
        QString spoken;
    };
    // Caution begins above 0.9, not at it. A limit of 100 means no slowdown, while 99 changes tone
    // and caption even when the load is absent. The core count comes from the per-core list when
    // it is filled (2) and otherwise from the argument (4).
    const QList<Case> cases{
        {0.9, std::nullopt, {}, "4 logical cores", Tone::Info, "90 percent"},
        {0.91, std::nullopt, {}, "4 logical cores", Tone::Caution, "91 percent"},
        {0.1, 100, {0.1, 0.2}, "2 logical cores", Tone::Info, "10 percent"},
        {0.05, 99, {}, "Speed limited to 99%", Tone::Caution, "5 percent, speed limited"},
        {std::nullopt, 99, {}, "Speed limited to 99%", Tone::Caution, "Waiting for first reading"},
        // The first sample after sampling starts has neither usage nor per-core loads.
        {std::nullopt, std::nullopt, {}, "4 logical cores", Tone::Info, "Waiting for first reading"},
    };
    for (const Case &c : cases) {
        VitalsSample sample = cpuSample(c.cpu, c.limit);
        sample.perCore = c.perCore;
        const Dial cpu = clusterDials(sample, {}, SensorInventory::unknown(), 4).first();
        EXPECT_EQ(cpu.caption, c.caption) << cpu.spoken.toStdString();
        EXPECT_EQ(cpu.tone, c.tone) << c.caption.toStdString();
        EXPECT_EQ(cpu.spoken, c.spoken);
    }
}

TEST(ClusterDials, MemoryFractionPressureAndHistory)
{
    VitalsSample sample;
    // The first number is the total and the second the amount used. With a total of 0 the fraction
    // must be 0 and not the result of a division by zero.
    sample.memory = MemoryReading{0, 10, 0, 0, 0, 0, std::nullopt};
    Dial memory = clusterDials(sample, {}, SensorInventory::unknown(), 4)[1];
    EXPECT_EQ(memory.fraction, 0.0);
    EXPECT_EQ(memory.spoken, "0 percent used, pressure unknown");

    // 150 used of 100 would be 1.5, so the fraction is held at 1.
    sample.memory = MemoryReading{100, 150, 0, 0, 0, 0, MemoryPressure::Warning};
    VitalsSample without;
    // The sample without memory is skipped in the history, which gives two points and not a zero
    // between them. The points are capped at 1 as well.
    memory = clusterDials(sample, {sample, without, sample}, SensorInventory::unknown(), 4)[1];
    EXPECT_EQ(memory.fraction, 1.0);
    EXPECT_EQ(memory.tone, Tone::Caution);
    EXPECT_TRUE(memory.caption.endsWith(" · Pressure elevated")) << memory.caption.toStdString();
    EXPECT_EQ(memory.spoken, "100 percent used, pressure Elevated");
    EXPECT_EQ(memory.history, (QList<double>{1, 1}));
}

TEST(ClusterDials, TemperatureDialAndThermalFallback)
{
    VitalsSample sample = cpuSample(0.2);
    sample.temperatures = {temperature("CPU core 1", Kind::Cpu, 60), temperature("GPU", Kind::Gpu, 50),
                           temperature("CPU core 2", Kind::Cpu, 130)};
    // The graphics sensor is not counted, so 130 is the hottest of two. The fraction 130 / 105 is
    // capped at 1, but the dial still displays 130.
    Dial third = clusterDials(sample, {}, inventory(true, false), 4)[2];
    EXPECT_EQ(third.id, "temperature");
    EXPECT_EQ(third.caption, "Hottest of 2 core sensors");
    EXPECT_EQ(third.fraction, 1.0);
    EXPECT_EQ(third.value, "130");
    EXPECT_EQ(third.ceiling, 105.0);
    EXPECT_EQ(third.floor, 20.0);

    // A single processor sensor gives its own name as the caption. 52.5 / 105 makes a half-filled
    // dial.
    sample.temperatures = {temperature("CPU die", Kind::Cpu, 52.5)};
    third = clusterDials(sample, {}, inventory(true, false), 4)[2];
    EXPECT_EQ(third.caption, "CPU die");
    EXPECT_DOUBLE_EQ(*third.fraction, 52.5 / 105);

    // Temperatures not available, or none of the processor: the thermal state instead.
    for (const auto &[inv, readings] : QList<std::pair<SensorInventory, QList<TemperatureReading>>>{
             {inventory(false, false), {temperature("CPU die", Kind::Cpu, 52)}},
             {inventory(true, false), {temperature("GPU", Kind::Gpu, 52)}}}) {
        // In the first pair a processor temperature is present but the inventory does not offer
        // temperatures, and the inventory decides. The history stores Serious as 2, while the dial
        // shows it as 0.75.
        sample.temperatures = readings;
        sample.thermal = ThermalReading{ThermalLevel::Serious, std::nullopt};
        third = clusterDials(sample, {sample}, inv, 4)[2];
        EXPECT_EQ(third.id, "thermal");
        EXPECT_EQ(third.fraction, 0.75);
        EXPECT_EQ(third.value, "Serious");
        EXPECT_EQ(third.tone, Tone::Caution);
        EXPECT_EQ(third.spoken, "Thermal state Serious");
        EXPECT_EQ(third.history, (QList<double>{2}));
    }
}

TEST(ClusterDials, FanOrGraphicsDial)
{
    VitalsSample sample = cpuSample(0.2);
    sample.gpuUtilization = 0.4;
    // Both fans run at 2000, but their maximums differ, so the ceiling of 6000 shows which one was
    // chosen. The graphics load is also set, which proves that fans come first.
    sample.fans = {fan(0, 2000, std::nullopt, 6000, true), fan(1, 2000, 1000, 3000, true)};
    Dial fourth = clusterDials(sample, {sample}, inventory(false, true), 4)[3];
    EXPECT_EQ(fourth.id, "fan");
    EXPECT_EQ(fourth.title, "Fans");
    // The first of two equal fans drives the dial: no minimum, so rpm ÷ max.
    EXPECT_DOUBLE_EQ(*fourth.fraction, 2000.0 / 6000);
    EXPECT_EQ(fourth.ceiling, 6000.0);
    EXPECT_EQ(fourth.floor, 0.0);
    EXPECT_EQ(fourth.history, (QList<double>{2000}));

    // 3500 is above the maximum of 3000, so the fraction stops at 1. The floor of 900 lies a
    // little below the fan's minimum of 1000.
    sample.fans = {fan(0, 3500, 1000, 3000, true)};
    fourth = clusterDials(sample, {}, inventory(false, true), 4)[3];
    EXPECT_EQ(fourth.title, "Fan");
    EXPECT_EQ(fourth.fraction, 1.0);
    EXPECT_DOUBLE_EQ(fourth.floor, 900);

    // With false as the last argument the range is not used, although 1000 and 3000 are given:
    // there is neither a fraction nor a ceiling.
    sample.fans = {fan(0, 1500, 1000, 3000, false)};
    fourth = clusterDials(sample, {}, inventory(false, true), 4)[3];
    EXPECT_FALSE(fourth.fraction);
    EXPECT_FALSE(fourth.ceiling);

    // Fans available but none listed: the graphics dial.
    sample.fans.clear();
    fourth = clusterDials(sample, {}, inventory(false, true), 4)[3];
    EXPECT_EQ(fourth.id, "gpu");
    EXPECT_EQ(fourth.value, "40");
    EXPECT_EQ(fourth.caption, "Graphics utilization");

    // With neither fans nor a graphics load the fourth dial is left out instead of being shown
    // empty.
    sample.gpuUtilization.reset();
    EXPECT_EQ(clusterDials(sample, {}, inventory(false, true), 4).size(), 3);
}

TEST(DashboardLayout, BreakpointIsStrict)
{
    // 759 still gives the compact layout and 760 the wide one. The list holds the dials per row:
    // four become 2 and 2, three become 2 and 1, and the wide layout keeps four in one row.
    EXPECT_EQ(layout(759, 4), (Layout{true, 112, {2, 2}, 1}));
    EXPECT_EQ(layout(759, 3), (Layout{true, 112, {2, 1}, 1}));
    EXPECT_EQ(layout(760, 4), (Layout{false, 132, {4}, 2}));
}

TEST(StoragePanelContent, CautionEdgesAndMeter)
{
    // One byte below 25'000'000'000 free of 1'000'000'000'000 is a caution; exactly that amount is
    // not.
    EXPECT_EQ(startupDiskRow({"Macintosh HD", 1'000'000'000'000, 24'999'999'999}).tone, Tone::Caution);
    EXPECT_EQ(startupDiskRow({"Macintosh HD", 1'000'000'000'000, 25'000'000'000}).tone, Tone::Neutral);
    // The meter has a limit of its own, above 0.9 used: 95 of 1000 billion free gives 0.905 and a
    // caution, 100 gives exactly 0.9 and none. A total of zero, or more free than total, gives 0.
    const QList<std::pair<StorageReading, DiskMeter>> meters{
        {{"", 1'000'000'000'000, 95'000'000'000}, {0.905, true}},
        {{"", 1'000'000'000'000, 100'000'000'000}, {0.9, false}},
        {{"", 0, 10}, {0, false}},
        {{"", 10, 20}, {0, false}},
    };
    for (const auto &[disk, expected] : meters) {
        const DiskMeter meter = diskMeter(disk);
        EXPECT_NEAR(meter.fraction, expected.fraction, 1e-9);
        EXPECT_EQ(meter.caution, expected.caution) << disk.availableBytes;
    }
}

TEST(StoragePanelContent, ActivityHistorySkipsAbsentRates)
{
    VitalsSample with;
    with.diskReadBytesPerSecond = 100;
    with.networkInBytesPerSecond = 7;
    VitalsSample without;
    // The current sample has no rates, yet all four rows remain and their histories come from the
    // older samples. A sample without a rate adds no point, so 100, absent, 100 becomes two
    // points.
    const QList<Activity> rows = activities(without, {with, without, with});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].label, "Disk read");
    EXPECT_FALSE(rows[0].value);
    EXPECT_EQ(rows[0].history, (QList<double>{100, 100}));
    EXPECT_TRUE(rows[1].history.isEmpty());
    EXPECT_EQ(rows[2].history, (QList<double>{7, 7}));
    EXPECT_EQ(activities(std::nullopt, {})[3].label, "Network out");
}

TEST(SleepPanelContent, AtMostSixBlockers)
{
    QList<SleepBlocker> blockers;
    // Nine blockers with process ids 1 to 9. The last one kept has id 6, so the list is cut at the
    // end and keeps its order.
    for (int pid = 1; pid <= 9; ++pid)
        blockers.append({pid, QStringLiteral("App %1").arg(pid), SleepBlocker::Kind::System, {}});
    const QList<SleepBlocker> listed = listedBlockers(blockers);
    ASSERT_EQ(listed.size(), 6);
    EXPECT_EQ(listed.last().pid, 6);
    EXPECT_EQ(blockerStatus(SleepBlocker::Kind::Display), "Keeps display on");
}

TEST(BatteryPanelContent, ChipAndRows)
{
    // 79 percent capacity is a caution here and 80 below is not. Without a rated cycle count the
    // third row has no detail.
    BatteryReading battery;
    battery.percent = 64;
    battery.isCharging = true;
    battery.onExternalPower = true;
    battery.maximumCapacityPercent = 79;
    battery.cycleCount = 300;
    EXPECT_EQ(batteryChip(battery), (Chip{"On power", Tone::Positive}));
    QList<ReadingRow::Content> rows = batteryRows(battery);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].detail, "Charging");
    EXPECT_EQ(rows[1].tone, Tone::Caution);
    EXPECT_EQ(rows[2].detail, std::nullopt);

    battery.maximumCapacityPercent = 80;
    battery.designCycleCount = 1000;
    // The condition takes over the chip even though the battery is still charging on external
    // power.
    battery.condition = QStringLiteral("Service Recommended");
    rows = batteryRows(battery);
    EXPECT_EQ(rows[1].tone, Tone::Neutral);
    EXPECT_EQ(rows[2].detail, "rated 1000");
    EXPECT_EQ(batteryChip(battery), (Chip{"Service Recommended", Tone::Caution}));
}

} // namespace
} // namespace corbelan
