#pragma once

#include "health/SensorInventory.h"
#include "health/VitalsSample.h"
#include "views/health/instruments/ReadingRow.h"
#include "views/health/instruments/SegmentedMeter.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One row of the thermal panel's temperature list.
struct GroupedTemperature
{
    // Also the row's key.
    QString label;
    double celsius = 0;
    std::optional<QString> detail;
    // Stands for processor readings; only such rows can take the caution tone.
    bool isCPU = false;

    bool operator==(const GroupedTemperature &) const = default;
};

// What the processor, memory and thermal panels show, worked out from a sample without drawing
// anything.
namespace VitalsPanelContent {

struct Chip
{
    QString title;
    Tone tone = Tone::Neutral;

    bool operator==(const Chip &) const = default;
};

// "Thermal nominal" and its tone; "Thermal not available" for a sample without a thermal reading
// (a system that reports no thermal state); none before the first sample.
[[nodiscard]] std::optional<Chip> thermalChip(const std::optional<VitalsSample> &sample);
// "Speed limit": the percentage, "Not reported" without one; caution and "Below full speed" under 100.
[[nodiscard]] ReadingRow::Content speedLimitRow(const std::optional<VitalsSample> &sample);
// "GPU utilization", only when the sample reports it.
[[nodiscard]] std::optional<ReadingRow::Content> gpuRow(const std::optional<VitalsSample> &sample);

// App, wired and compressed memory as fractions of the total; the app part is what the used
// memory leaves after wired and compressed, never below 0.
[[nodiscard]] QList<SegmentedMeter::Segment> memorySegments(const MemoryReading &memory, qreal wiredOpacity);
// Pressure, used, cached files and swap, in this order.
[[nodiscard]] QList<ReadingRow::Content> memoryRows(const MemoryReading &memory);

// The processor readings (two or more collapse into their hottest with the mean as detail), the
// graphics readings (three or more collapse), then every other reading in the sample's order.
[[nodiscard]] QList<GroupedTemperature> groupedTemperatures(const QList<TemperatureReading> &readings);
[[nodiscard]] ReadingRow::Content temperatureRow(const GroupedTemperature &temperature,
                                                 const std::optional<ThermalProfile> &profile);
// A fan's row: "Fan" alone, else numbered from 1; the detail relates the speed to a reliable
// maximum or names the controller's target.
[[nodiscard]] ReadingRow::Content fanRow(const FanReading &fan, qsizetype fanCount);
// Where the fan turns between a reliable minimum and maximum; none without both or an empty range.
[[nodiscard]] std::optional<double> fanRangeFraction(const FanReading &fan);

} // namespace VitalsPanelContent

} // namespace corbelan
