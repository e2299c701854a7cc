/*
 * Turns the readings of a vitals sample into text, tones and fractions that the panels can show
 * directly. The functions keep no state between calls: each works only from its arguments, fixed
 * tables and the constants below. A missing value ends either as an empty result, so that no chip
 * or row is shown, or as a row that says so in words. Temperatures take two steps:
 * groupedTemperatures collapses the list first, then temperatureRow words one entry of it at a
 * time.
 */
#include "views/health/VitalsPanelContent.h"

#include "health/VitalsFormat.h"
#include "views/health/instruments/Instrument.h"

#include <algorithm>
#include <limits>

namespace corbelan::VitalsPanelContent {

namespace {

// A reported limit below full speed is a slowdown.
constexpr qint64 kFullSpeed = 100;
// Two processor readings already read better as one row; graphics readings collapse from three.
constexpr qsizetype kGroupedProcessors = 2;
constexpr qsizetype kGroupedGraphics = 3;
// These two factors leave a band around the reported maximum, so a speed that wavers slightly
// about it still reads as being at the maximum.
constexpr double kAboveMaximum = 1.02;
constexpr double kAtMaximum = 0.97;

// The total must not be zero; memorySegments substitutes 1.0 before it calls this.
double fractionOf(quint64 part, double total)
{
    return double(part) / total;
}

} // namespace

std::optional<Chip> thermalChip(const std::optional<VitalsSample> &sample)
{
    if (!sample)
        return std::nullopt;
    if (!sample->thermal)
        return Chip{QStringLiteral("Thermal not available"), Tone::Neutral};
    // Indexed by the raw value of the level, so the order here must follow those values, and a
    // further level needs its own entry.
    static const Tone tones[] = {Tone::Positive, Tone::Info, Tone::Caution, Tone::Critical};
    const ThermalLevel level = sample->thermal->level;
    return Chip{QStringLiteral("Thermal ") + title(level).toLower(), tones[rawValue(level)]};
}

ReadingRow::Content speedLimitRow(const std::optional<VitalsSample> &sample)
{
    // A missing sample, thermal reading or limit all end as the same empty value and share the
    // "Not reported" row.
    const std::optional<qint64> limit = sample && sample->thermal ? sample->thermal->cpuSpeedLimit : std::nullopt;
    if (!limit)
        return {QStringLiteral("Speed limit"), QStringLiteral("Not reported"), Tone::Neutral, std::nullopt};
    // Exactly 100 counts as full speed: 100 gives a neutral "100%", while 80 gives "80%" in
    // caution with "Below full speed".
    const bool limited = *limit < kFullSpeed;
    return {QStringLiteral("Speed limit"), QString::number(*limit) + QStringLiteral("%"),
            limited ? Tone::Caution : Tone::Neutral,
            limited ? QStringLiteral("Below full speed") : QStringLiteral("Full speed")};
}

std::optional<ReadingRow::Content> gpuRow(const std::optional<VitalsSample> &sample)
{
    if (!sample || !sample->gpuUtilization)
        return std::nullopt;
    return ReadingRow::Content{QStringLiteral("GPU utilization"),
                               VitalsFormat::percent(sample->gpuUtilization) + QStringLiteral("%"), Tone::Neutral,
                               std::nullopt};
}

QList<SegmentedMeter::Segment> memorySegments(const MemoryReading &memory, qreal wiredOpacity)
{
    // A reading without a total divides by 1 instead of 0, so all-zero counts give empty segments.
    const double total = memory.totalBytes == 0 ? 1.0 : double(memory.totalBytes);
    // Wired and compressed pages are counted in "used"; the rest belongs to apps. The sum
    // saturates, so huge counts still leave the app part at 0.
    const quint64 fixed = memory.wiredBytes > std::numeric_limits<quint64>::max() - memory.compressedBytes
                              ? std::numeric_limits<quint64>::max()
                              : memory.wiredBytes + memory.compressedBytes;
    // Taking the smaller value keeps the unsigned subtraction from wrapping. With 10 used, 4 wired
    // and 3 compressed the app part is 3; with only 5 used it is 5 - 5 = 0.
    const quint64 app = memory.usedBytes - std::min(memory.usedBytes, fixed);
    return {{QStringLiteral("app"), fractionOf(app, total), Theme::Color::accent},
            {QStringLiteral("wired"), fractionOf(memory.wiredBytes, total),
             Theme::Color::tone(Tone::Info).withAlpha(wiredOpacity)},
            {QStringLiteral("compressed"), fractionOf(memory.compressedBytes, total), Instrument::caution}};
}

QList<ReadingRow::Content> memoryRows(const MemoryReading &memory)
{
    ReadingRow::Content pressure{QStringLiteral("Pressure"), QStringLiteral("Not reported"), Tone::Neutral,
                                 std::nullopt};
    if (memory.pressure) {
        static const Tone tones[] = {Tone::Neutral, Tone::Caution, Tone::Critical};
        // Chosen by comparison, so the tone table does not depend on the enum's raw values.
        // Whatever is neither normal nor warning takes the critical tone.
        const int index = *memory.pressure == MemoryPressure::Normal    ? 0
                          : *memory.pressure == MemoryPressure::Warning ? 1
                                                                        : 2;
        pressure.value = title(*memory.pressure);
        pressure.tone = tones[index];
    }
    const QString swap = memory.swapUsedBytes == 0 ? QStringLiteral("None") : VitalsFormat::bytes(memory.swapUsedBytes);
    return {pressure,
            {QStringLiteral("Used"),
             VitalsFormat::bytes(memory.usedBytes) + QStringLiteral(" of ") + VitalsFormat::bytes(memory.totalBytes),
             Tone::Neutral, std::nullopt},
            {QStringLiteral("Cached files"), VitalsFormat::bytes(memory.cachedBytes), Tone::Neutral, std::nullopt},
            {QStringLiteral("Swap"), swap, Tone::Neutral, std::nullopt}};
}

QList<GroupedTemperature> groupedTemperatures(const QList<TemperatureReading> &readings)
{
    // Sorting into three lists keeps the incoming order within each kind and lets each kind be
    // counted before its rows are made.
    QList<TemperatureReading> processors;
    QList<TemperatureReading> graphics;
    QList<TemperatureReading> others;
    for (const TemperatureReading &reading : readings) {
        if (reading.kind == TemperatureReading::Kind::Cpu)
            processors << reading;
        else if (reading.kind == TemperatureReading::Kind::Gpu)
            graphics << reading;
        else
            others << reading;
    }
    // Needs a non-empty group, because the first reading seeds the maximum; both callers have
    // checked a minimum size before.
    const auto hottest = [](const QList<TemperatureReading> &group) {
        double highest = group.first().celsius;
        for (const TemperatureReading &reading : group)
            highest = std::max(highest, reading.celsius);
        return highest;
    };

    QList<GroupedTemperature> grouped;
    // Readings of 60, 70 and 80 become one row "CPU (hottest of 3)" at 80, with their mean of 70
    // as the detail. The count is part of the label, which is also the row's key, so the key
    // changes when the number of readings does.
    if (processors.size() >= kGroupedProcessors) {
        double sum = 0;
        for (const TemperatureReading &reading : processors)
            sum += reading.celsius;
        grouped << GroupedTemperature{QStringLiteral("CPU (hottest of %1)").arg(processors.size()), hottest(processors),
                                      QStringLiteral("avg ") + VitalsFormat::celsius(sum / double(processors.size()))
                                          + QStringLiteral(" °C"),
                                      true};
    } else if (!processors.isEmpty()) {
        // A lone processor reading keeps its own label, yet is still marked as CPU so that it can
        // turn to caution.
        grouped << GroupedTemperature{processors.first().label, processors.first().celsius, std::nullopt, true};
    }
    // One or two graphics readings stay separate rows under their own labels.
    if (graphics.size() >= kGroupedGraphics) {
        grouped << GroupedTemperature{QStringLiteral("GPU (hottest of %1)").arg(graphics.size()), hottest(graphics),
                                      std::nullopt, false};
    } else {
        for (const TemperatureReading &reading : graphics)
            grouped << GroupedTemperature{reading.label, reading.celsius, std::nullopt, false};
    }
    for (const TemperatureReading &reading : others)
        grouped << GroupedTemperature{reading.label, reading.celsius, std::nullopt, false};
    return grouped;
}

ReadingRow::Content temperatureRow(const GroupedTemperature &temperature, const std::optional<ThermalProfile> &profile)
{
    // Only the caution tone is taken over; any other result is shown as neutral. Readings that are
    // not from a processor never reach the profile check.
    const bool hot = temperature.isCPU && VitalsFormat::temperatureTone(temperature.celsius, profile) == Tone::Caution;
    return {temperature.label, VitalsFormat::celsius(temperature.celsius) + QStringLiteral(" °C"),
            hot ? Tone::Caution : Tone::Neutral, temperature.detail};
}

ReadingRow::Content fanRow(const FanReading &fan, qsizetype fanCount)
{
    // The index counts from 0, so index 0 of two fans reads "Fan 1".
    ReadingRow::Content row{fanCount < 2 ? QStringLiteral("Fan") : QStringLiteral("Fan %1").arg(fan.index + 1),
                            VitalsFormat::rpm(fan.rpm) + QStringLiteral(" rpm"), Tone::Neutral, std::nullopt};
    // A maximum marked reliable but absent leaves the row without a detail; the controller's
    // target is used only when the maximum is not reliable.
    if (fan.maximumIsReliable) {
        if (fan.maximumRPM) {
            const double maximum = *fan.maximumRPM;
            // The higher threshold has to be tested first, since a speed above it passes the lower
            // one too. For a maximum of 2000, 2100 is above, 1980 is at the maximum, and 1500 only
            // names it.
            const QString prefix = fan.rpm > kAboveMaximum * maximum ? QStringLiteral("above reported max ")
                                   : fan.rpm >= kAtMaximum * maximum ? QStringLiteral("at reported max ")
                                                                     : QStringLiteral("reported max ");
            row.detail = prefix + VitalsFormat::rpm(maximum);
        }
    } else if (fan.targetRPM) {
        row.detail = QStringLiteral("controller target ") + VitalsFormat::rpm(*fan.targetRPM);
    }
    return row;
}

std::optional<double> fanRangeFraction(const FanReading &fan)
{
    // Requiring the minimum to lie strictly below the maximum also keeps the divisor below from
    // being zero.
    if (!fan.maximumIsReliable || !fan.minimumRPM || !fan.maximumRPM || !(*fan.minimumRPM < *fan.maximumRPM))
        return std::nullopt;
    // Between 1000 and 3000, a speed of 1500 gives 0.25. A stopped fan would give -0.5 and is
    // clamped to 0.
    return std::clamp((fan.rpm - *fan.minimumRPM) / (*fan.maximumRPM - *fan.minimumRPM), 0.0, 1.0);
}

} // namespace corbelan::VitalsPanelContent
