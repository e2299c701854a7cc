#pragma once

#include "foundation/EnumTable.h"
#include "platform/SystemReadings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One temperature sensor's reading; identified by `key`.
struct TemperatureReading
{
    enum class Kind { Cpu, Gpu, Memory, Storage, Battery, Ambient, Other };

    // For sensors of the system management controller, its four-character key.
    QString key;
    QString label;
    Kind kind = Kind::Other;
    double celsius = 0;

    bool operator==(const TemperatureReading &) const = default;
};

[[nodiscard]] const EnumTable<TemperatureReading::Kind> &temperatureKindTable();

// One fan; identified by `index`, counting from 0.
struct FanReading
{
    qint64 index = 0;
    double rpm = 0;
    std::optional<double> minimumRPM;
    std::optional<double> maximumRPM;
    std::optional<double> targetRPM;
    // Whether `maximumRPM` is the fan's real ceiling; without it no position in the range is given.
    bool maximumIsReliable = false;

    bool operator==(const FanReading &) const = default;

    // Where the fan turns between its minimum and a reliable maximum, 0 to 1.
    [[nodiscard]] std::optional<double> fractionOfRange() const;
    // Within 97 % to 102 % of a reliable maximum.
    [[nodiscard]] bool atReportedMaximum() const;
    // Above 102 % of a reliable maximum; never true together with atReportedMaximum().
    [[nodiscard]] bool exceedsReportedMaximum() const;
};

// The fast readings of one sampler tick. `cpu`, `perCore` and the four byte rates are measured
// over the interval since the previous fast sample; everything else is instantaneous.
struct VitalsSample
{
    QDateTime time;
    // Overall processor load, 0 to 1.
    std::optional<double> cpu;
    // Load of each logical core in core order; empty when not measured.
    QList<double> perCore;
    std::optional<MemoryReading> memory;
    std::optional<ThermalReading> thermal;
    // Only the plausible readings of this tick.
    QList<TemperatureReading> temperatures;
    QList<FanReading> fans;
    // Graphics busy fraction, 0 to 1.
    std::optional<double> gpuUtilization;
    std::optional<double> gpuPowerWatts;
    std::optional<double> diskReadBytesPerSecond;
    std::optional<double> diskWriteBytesPerSecond;
    std::optional<double> networkInBytesPerSecond;
    std::optional<double> networkOutBytesPerSecond;

    bool operator==(const VitalsSample &) const = default;

    // The hottest reading of kind cpu (gpu); other kinds never count.
    [[nodiscard]] std::optional<double> cpuCelsius() const;
    [[nodiscard]] std::optional<double> gpuCelsius() const;
    // A copy without the interval values, for a sample that had no previous one to measure
    // against: no load, no per-core load, no byte rates.
    [[nodiscard]] VitalsSample instantaneousOnly() const;
};

} // namespace corbelan
