/*
 * Checks how health readings turn into what the health panels show, on two levels. The content
 * tests pass hand-built samples to free functions and compare the returned labels, values, tones
 * and fractions, with no widget involved. The view tests build a real panel, feed it through
 * setSample or setReadings, and then search its child widgets by type or object name. Missing data
 * is an input in its own right throughout: an empty optional must give a stated fallback, a
 * placeholder or no widget at all. Panels are not shown on screen, so visibility is judged
 * relative to the panel.
 */
#include "app/views/ViewTesting.h"
#include "app/views/health/HealthViewTesting.h"
#include "design/StatusChip.h"
#include "health/VitalsFormat.h"
#include "views/health/MemoryPanel.h"
#include "views/health/ProcessorPanel.h"
#include "views/health/ThermalPanel.h"
#include "views/health/VitalsPanelContent.h"
#include "views/health/instruments/CoreBars.h"
#include "views/health/instruments/Instrument.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/UnavailableReading.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

using namespace VitalsPanelContent;
using testing::fan;
using testing::temperature;
using Kind = TemperatureReading::Kind;

// The limit travels inside the thermal reading, so an empty level leaves sample.thermal unset and
// drops whatever limit was passed.
VitalsSample sampleWithThermal(std::optional<ThermalLevel> level, std::optional<qint64> limit)
{
    VitalsSample sample;
    if (level)
        sample.thermal = ThermalReading{*level, limit};
    return sample;
}

// The widgets of a panel's current content: cleared ones are deleted first.
template <typename Widget> QList<Widget *> shown(const QWidget &panel)
{
    // No event loop runs between the steps of a test, so widgets released with deleteLater would
    // stay children of the panel and be counted. A null receiver flushes the pending deletions of
    // every object in this thread, not just those under the panel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return panel.findChildren<Widget *>();
}

// Caution starts at the first percent below 100: 99 already changes both the tone and the note. An
// absent limit stays neutral and carries no note, so missing data does not look like throttling.
TEST(ProcessorContent, SpeedLimitRow)
{
    const struct
    {
        std::optional<qint64> limit;
        ReadingRow::Content expected;
    } cases[] = {
        {100, {"Speed limit", "100%", Tone::Neutral, QStringLiteral("Full speed")}},
        {99, {"Speed limit", "99%", Tone::Caution, QStringLiteral("Below full speed")}},
        {std::nullopt, {"Speed limit", "Not reported", Tone::Neutral, std::nullopt}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(speedLimitRow(sampleWithThermal(ThermalLevel::Nominal, row.limit)), row.expected);
    // Having no sample yet reads the same as having a sample without a limit.
    EXPECT_EQ(speedLimitRow(std::nullopt).value, QStringLiteral("Not reported"));
}

TEST(ProcessorContent, ThermalChipPerLevel)
{
    // The limit stays at 100 in each case, so the level alone decides the chip's text and tone.
    const struct
    {
        ThermalLevel level;
        Chip chip;
    } cases[] = {{ThermalLevel::Nominal, {"Thermal nominal", Tone::Positive}},
                 {ThermalLevel::Fair, {"Thermal fair", Tone::Info}},
                 {ThermalLevel::Serious, {"Thermal serious", Tone::Caution}},
                 {ThermalLevel::Critical, {"Thermal critical", Tone::Critical}}};
    for (const auto &row : cases)
        EXPECT_EQ(thermalChip(sampleWithThermal(row.level, 100)), row.chip);
    // A system that reports no thermal state says so; before any sample there is no chip.
    EXPECT_EQ(thermalChip(sampleWithThermal(std::nullopt, std::nullopt)),
              (Chip{"Thermal not available", Tone::Neutral}));
    EXPECT_FALSE(thermalChip(std::nullopt).has_value());
}

// Feeds one panel three samples in a row, since the later checks depend on widgets created by the
// earlier ones. Rows and bars have to appear when their data arrives and then be updated in place.
TEST(ProcessorPanelView, CoreBarsOnlyWithPerCoreLoadsAndGpuOnlyWhenReported)
{
    ProcessorPanel panel;
    // isVisibleTo asks whether a row would be visible if the panel were. Plain isVisible would be
    // false for each row here, because the panel itself is never shown.
    const auto visible = [&panel] {
        QList<ReadingRow *> rows;
        for (ReadingRow *row : shown<ReadingRow>(panel))
            if (row->isVisibleTo(&panel))
                rows << row;
        return rows;
    };
    // Gives null both when the bars do not exist and when they exist but are hidden, so the test
    // does not depend on which way the panel uses.
    const auto bars = [&panel] {
        auto *found = panel.findChild<QWidget *>(QStringLiteral("health-core-bars"));
        return found && found->isVisibleTo(&panel) ? found : nullptr;
    };
    VitalsSample first = sampleWithThermal(ThermalLevel::Serious, 80);
    panel.setSample(first);
    EXPECT_EQ(bars(), nullptr);
    // The sample has neither per-core loads nor a GPU value, which leaves the speed limit as the
    // single row.
    ASSERT_EQ(visible().size(), 1);
    EXPECT_EQ(visible().first()->content().label, QStringLiteral("Speed limit"));
    auto *chip = qobject_cast<StatusChip *>(panel.accessory());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->title(), QStringLiteral("Thermal serious"));

    VitalsSample next = first;
    next.perCore = {0.2, 0.9};
    next.gpuUtilization = 0.125;
    panel.setSample(next);
    EXPECT_NE(bars(), nullptr);
    const QList<ReadingRow *> rows = visible();
    ASSERT_EQ(rows.size(), 2);
    // 0.125 is 12.5 percent and must round up to 13, not be cut to 12.
    EXPECT_EQ(rows[1]->content(), (ReadingRow::Content{"GPU utilization", "13%", Tone::Neutral, std::nullopt}));

    // A new reading goes into the same rows and bars; the unchanged chip stays.
    next.perCore = {0.4, 0.1};
    next.gpuUtilization = 0.5;
    panel.setSample(next);
    // The lists hold pointers, so equality means the very same row widgets survived the update,
    // not merely rows with equal content.
    EXPECT_EQ(visible(), rows);
    EXPECT_EQ(rows[1]->content().value, QStringLiteral("50%"));
    EXPECT_EQ(qobject_cast<CoreBars *>(bars())->loads(), (QList<double>{0.4, 0.1}));
    EXPECT_EQ(panel.accessory(), chip);
}

// The app share is what remains of used memory after wired and compressed. Here 500 - 400 - 300
// would be -200, which in unsigned arithmetic wraps to a huge number, so the result has to be held
// at 0. The other two shares are still plain parts of the total: 400 / 1000 and 300 / 1000.
TEST(MemoryContent, AppSegmentNeverNegative)
{
    MemoryReading memory;
    memory.totalBytes = 1000;
    memory.usedBytes = 500;
    memory.wiredBytes = 400;
    memory.compressedBytes = 300;
    const QList<SegmentedMeter::Segment> segments = memorySegments(memory, 0.55);
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments[0].id, QStringLiteral("app"));
    EXPECT_EQ(segments[0].fraction, 0);
    EXPECT_DOUBLE_EQ(segments[1].fraction, 0.4);
    EXPECT_DOUBLE_EQ(segments[2].fraction, 0.3);
    EXPECT_EQ(segments[1].color, Theme::Color::tone(Tone::Info).withAlpha(0.55));
    EXPECT_EQ(segments[2].color, Instrument::caution);

    memory.usedBytes = 900;
    // With 900 used, 900 - 400 - 300 leaves 200 of 1000, or 0.2.
    EXPECT_DOUBLE_EQ(memorySegments(memory, 0.55)[0].fraction, 0.2);
    // Guards against adding wired and compressed first: the largest quint64 plus 300 wraps to 299,
    // and 900 - 299 would then pass for a believable app share of 0.601.
    memory.wiredBytes = std::numeric_limits<quint64>::max();
    EXPECT_EQ(memorySegments(memory, 0.55)[0].fraction, 0);
}

TEST(MemoryContent, RowsPressureAndSwap)
{
    // Expected texts below contain a decimal point, which depends on the locale. The object needs
    // a name to live until the test ends; an unnamed temporary would be gone after this statement.
    const testing::LocaleScope locale(testing::americanEnglish());
    MemoryReading memory;
    // Shifting by 30 multiplies by 1024³, so the expected "16.0 GB" also fixes that sizes are
    // divided by powers of 1024.
    memory.totalBytes = 16ull << 30;
    memory.usedBytes = 8ull << 30;
    memory.cachedBytes = 2ull << 30;
    const QList<ReadingRow::Content> none = memoryRows(memory);
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none[0], (ReadingRow::Content{"Pressure", "Not reported", Tone::Neutral, std::nullopt}));
    EXPECT_EQ(none[1].value, QStringLiteral("8.0 GB of 16.0 GB"));
    EXPECT_EQ(none[2].label, QStringLiteral("Cached files"));
    EXPECT_EQ(none[3].value, QStringLiteral("None"));

    // A single byte is enough to replace "None", so the row must test for zero itself and not for
    // a value that rounds to it.
    memory.swapUsedBytes = 1;
    EXPECT_EQ(memoryRows(memory)[3].value, VitalsFormat::bytes(1));
    const struct
    {
        MemoryPressure pressure;
        const char *value;
        Tone tone;
    } cases[] = {{MemoryPressure::Normal, "Normal", Tone::Neutral},
                 {MemoryPressure::Warning, "Elevated", Tone::Caution},
                 {MemoryPressure::Critical, "Critical", Tone::Critical}};
    for (const auto &row : cases) {
        memory.pressure = row.pressure;
        const ReadingRow::Content pressure = memoryRows(memory)[0];
        EXPECT_EQ(pressure.value, QString::fromUtf8(row.value));
        EXPECT_EQ(pressure.tone, row.tone);
    }
}

// An empty sample must yield exactly one placeholder, with a title but no explanation below it.
TEST(MemoryPanelView, PlaceholderWithoutAMemoryReading)
{
    MemoryPanel panel;
    panel.setSample(VitalsSample{});
    const QList<UnavailableReading *> placeholders = shown<UnavailableReading>(panel);
    ASSERT_EQ(placeholders.size(), 1);
    EXPECT_EQ(placeholders.first()->title(), QStringLiteral("Reading memory…"));
    EXPECT_TRUE(placeholders.first()->message().isEmpty());
}

// The two kinds are merged at different counts: two processor sensors already become one row,
// while two graphics sensors stay separate and three are merged.
TEST(TemperatureGrouping, ProcessorAndGraphicsThresholds)
{
    const QList<GroupedTemperature> single =
        groupedTemperatures({temperature("CPU Die", Kind::Cpu, 61.4), temperature("GPU 1", Kind::Gpu, 50),
                             temperature("GPU 2", Kind::Gpu, 52)});
    ASSERT_EQ(single.size(), 3);
    EXPECT_EQ(single[0], (GroupedTemperature{"CPU Die", 61.4, std::nullopt, true}));
    EXPECT_EQ(single[1], (GroupedTemperature{"GPU 1", 50, std::nullopt, false}));
    EXPECT_EQ(single[2].label, QStringLiteral("GPU 2"));

    // The input is deliberately mixed. Processor and graphics rows must come out first, followed
    // by the remaining sensors in their given order.
    const QList<GroupedTemperature> grouped = groupedTemperatures(
        {temperature("Battery", Kind::Battery, 31), temperature("Core 1", Kind::Cpu, 60),
         temperature("GPU A", Kind::Gpu, 48), temperature("Core 2", Kind::Cpu, 70), temperature("GPU B", Kind::Gpu, 55),
         temperature("GPU C", Kind::Gpu, 51), temperature("SSD", Kind::Storage, 40)});
    ASSERT_EQ(grouped.size(), 4);
    // The merged row shows the maximum, 70, and adds the mean (60 + 70) / 2 = 65. The graphics row
    // below shows its maximum, 55, without a mean.
    EXPECT_EQ(grouped[0], (GroupedTemperature{"CPU (hottest of 2)", 70, QStringLiteral("avg 65 °C"), true}));
    EXPECT_EQ(grouped[1], (GroupedTemperature{"GPU (hottest of 3)", 55, std::nullopt, false}));
    EXPECT_EQ(grouped[2].label, QStringLiteral("Battery"));
    EXPECT_EQ(grouped[3].label, QStringLiteral("SSD"));
    EXPECT_TRUE(groupedTemperatures({}).isEmpty());
}

// For this profile the caution threshold lies above 96 and no higher than 98. A graphics sensor at
// 105 stays neutral because its last field marks it as not a processor row.
TEST(TemperatureGrouping, OnlyProcessorRowsTakeTheCautionTone)
{
    const ThermalProfile intel = ThermalProfile::unknownIntel();
    EXPECT_EQ(temperatureRow({"CPU Die", 98, std::nullopt, true}, intel).tone, Tone::Caution);
    EXPECT_EQ(temperatureRow({"CPU Die", 96, std::nullopt, true}, intel).tone, Tone::Neutral);
    EXPECT_EQ(temperatureRow({"GPU", 105, std::nullopt, false}, intel).tone, Tone::Neutral);
    EXPECT_EQ(temperatureRow({"CPU Die", 98, std::nullopt, true}, intel).value, QStringLiteral("98 °C"));
}

TEST(FanContent, LabelsAndMaximumPrefixes)
{
    const testing::LocaleScope locale(testing::americanEnglish());
    // The second argument is the number of fans. A lone fan needs no number; otherwise the
    // zero-based index is shown plus one.
    EXPECT_EQ(fanRow(fan(0, 1200, 1200, 5800, true), 1).label, QStringLiteral("Fan"));
    EXPECT_EQ(fanRow(fan(0, 1200, 1200, 5800, true), 2).label, QStringLiteral("Fan 1"));
    EXPECT_EQ(fanRow(fan(1, 1200, 1200, 5800, true), 2).label, QStringLiteral("Fan 2"));

    // The wording follows a band around the maximum of 5800: 5626 (97%) and 5916 (102%) both count
    // as "at", 5917 is "above", and 5600 falls short and gets no prefix. The tone stays neutral
    // even above the maximum.
    const struct
    {
        double rpm;
        const char *detail;
    } cases[] = {
        {5800 * 0.97, "at reported max 5,800"},
        {5800 * 1.02, "at reported max 5,800"},
        {5917, "above reported max 5,800"},
        {5600, "reported max 5,800"},
    };
    for (const auto &row : cases) {
        const ReadingRow::Content content = fanRow(fan(0, row.rpm, 1200, 5800, true), 1);
        EXPECT_EQ(content.detail, QString::fromUtf8(row.detail)) << row.rpm;
        EXPECT_EQ(content.tone, Tone::Neutral);
    }
    EXPECT_EQ(fanRow(fan(0, 2000, 1200, 5800, true), 1).value, QStringLiteral("2,000 rpm"));
    EXPECT_EQ(fanRow(fan(0, 2000, std::nullopt, std::nullopt, true), 1).detail, std::nullopt);
    // With the flag false the reported maximum is not quoted, and the controller target takes its
    // place if there is one. With neither, the detail is absent, as the next check shows.
    EXPECT_EQ(fanRow(fan(0, 2100, 1200, 5800, false, 2000), 1).detail, QStringLiteral("controller target 2,000"));
    EXPECT_EQ(fanRow(fan(0, 2100, 1200, 5800, false), 1).detail, std::nullopt);
}

// The fraction is the speed's position between minimum and maximum: (3500 - 1200) / (5800 - 1200)
// = 2300 / 4600 = 0.5. Speeds outside the range are clamped to 0 or 1.
TEST(FanContent, RangeBarNeedsAReliableMinimumAndMaximum)
{
    EXPECT_DOUBLE_EQ(*fanRangeFraction(fan(0, 3500, 1200, 5800, true)), 0.5);
    EXPECT_DOUBLE_EQ(*fanRangeFraction(fan(0, 7000, 1200, 5800, true)), 1.0);
    EXPECT_DOUBLE_EQ(*fanRangeFraction(fan(0, 0, 1200, 5800, true)), 0.0);
    EXPECT_FALSE(fanRangeFraction(fan(0, 3500, std::nullopt, 5800, true)));
    EXPECT_FALSE(fanRangeFraction(fan(0, 3500, 1200, 5800, false)));
    // Equal limits leave a range of zero, which cannot be divided by, so there must be no fraction
    // at all.
    EXPECT_FALSE(fanRangeFraction(fan(0, 3500, 5800, 5800, true)));
}

TEST(ThermalPanelView, PlaceholdersFollowTheInventory)
{
    ThermalPanel panel;
    SensorInventory inventory;
    inventory.temperatures = MetricAvailability::unavailable(QStringLiteral("The sensors did not answer."));
    inventory.fans = MetricAvailability::notPresent();
    VitalsSample sample;
    // A default reading is enough: its presence, not its level, adds the sentence about macOS's
    // thermal state to the placeholder.
    sample.thermal = ThermalReading{};
    panel.setReadings(sample, inventory);
    auto *temperatures = panel.findChild<UnavailableReading *>(QStringLiteral("health-temperatures-unavailable"));
    ASSERT_NE(temperatures, nullptr);
    EXPECT_EQ(temperatures->message(),
              QStringLiteral("The sensors did not answer. macOS’s own thermal state is still shown above."));
    // Without a thermal state there is none to point to.
    panel.setReadings(VitalsSample{}, inventory);
    // Looked up again because the panel may have replaced the widget, leaving the earlier pointer
    // dangling. Unlike shown(), this does not flush deferred deletions, so an old placeholder
    // still attached under the same name could be found instead.
    temperatures = panel.findChild<UnavailableReading *>(QStringLiteral("health-temperatures-unavailable"));
    ASSERT_NE(temperatures, nullptr);
    EXPECT_EQ(temperatures->message(), QStringLiteral("The sensors did not answer."));
    auto *fans = panel.findChild<UnavailableReading *>(QStringLiteral("health-no-fans"));
    ASSERT_NE(fans, nullptr);
    EXPECT_EQ(fans->title(), QStringLiteral("No fans"));
}

TEST(ThermalPanelView, RowsAndRangeBarsWhenAvailable)
{
    ThermalPanel panel;
    SensorInventory inventory;
    inventory.temperatures = MetricAvailability::available();
    inventory.fans = MetricAvailability::available();
    VitalsSample sample;
    sample.temperatures = {temperature("CPU Die", Kind::Cpu, 72)};
    // The second fan has no minimum, so it gets a reading row but no range bar. That makes three
    // rows in total, the temperature ahead of the two fans.
    sample.fans = {fan(0, 3500, 1200, 5800, true), fan(1, 2000, std::nullopt, 5800, true)};
    panel.setReadings(sample, inventory);
    const QList<ReadingRow *> rows = shown<ReadingRow>(panel);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->content().value, QStringLiteral("72 °C"));
    EXPECT_EQ(rows[1]->content().label, QStringLiteral("Fan 1"));
    EXPECT_NE(panel.findChild<QWidget *>(QStringLiteral("health-fan-meter-0")), nullptr);
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("health-fan-meter-1")), nullptr);
    EXPECT_TRUE(shown<UnavailableReading>(panel).isEmpty());
}

} // namespace
} // namespace corbelan
