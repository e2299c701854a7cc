/*
 * Answers questions about one set of readings without contacting a sensor: the hottest processor
 * temperatures, a fan's place in its range, and a copy stripped of values that need an earlier
 * sample. The fan methods share one helper that hides a maximum not marked reliable, so without
 * one the fraction is absent and both comparisons are false.
 */
#include "health/VitalsSample.h"

namespace corbelan {
namespace {

std::optional<double> hottest(const QList<TemperatureReading> &readings, TemperatureReading::Kind kind)
{
    std::optional<double> result;
    for (const TemperatureReading &reading : readings) {
        if (reading.kind == kind && (!result || reading.celsius > *result))
            result = reading.celsius;
    }
    return result;
}

// A fan's maximum is only a ceiling when the fan ceiling tracker trusts it.
std::optional<double> reliableMaximum(const FanReading &fan)
{
    return fan.maximumIsReliable ? fan.maximumRPM : std::nullopt;
}

} // namespace

const EnumTable<TemperatureReading::Kind> &temperatureKindTable()
{
    using Kind = TemperatureReading::Kind;
    static const EnumTable<Kind> table{
        {Kind::Cpu, "cpu"},         {Kind::Gpu, "gpu"},         {Kind::Memory, "memory"}, {Kind::Storage, "storage"},
        {Kind::Battery, "battery"}, {Kind::Ambient, "ambient"}, {Kind::Other, "other"},
    };
    return table;
}

std::optional<double> FanReading::fractionOfRange() const
{
    const auto maximum = reliableMaximum(*this);
    // Requiring the minimum to lie below the maximum keeps the divisor positive. With a range of
    // 1200 to 6000 rpm, 3600 rpm gives 2400 / 4800 = 0.5.
    if (!maximum || !minimumRPM || !(*minimumRPM < *maximum))
        return std::nullopt;
    const double fraction = (rpm - *minimumRPM) / (*maximum - *minimumRPM);
    if (fraction <= 0)
        return 0.0;
    if (fraction > 1)
        return 1.0;
    return fraction;
}

bool FanReading::atReportedMaximum() const
{
    const auto maximum = reliableMaximum(*this);
    // For a maximum of 6000 rpm this accepts about 5820 to 6120 rpm.
    return maximum && rpm >= 0.97 * *maximum && rpm <= 1.02 * *maximum;
}

bool FanReading::exceedsReportedMaximum() const
{
    const auto maximum = reliableMaximum(*this);
    return maximum && rpm > 1.02 * *maximum;
}

std::optional<double> VitalsSample::cpuCelsius() const
{
    return hottest(temperatures, TemperatureReading::Kind::Cpu);
}

std::optional<double> VitalsSample::gpuCelsius() const
{
    return hottest(temperatures, TemperatureReading::Kind::Gpu);
}

VitalsSample VitalsSample::instantaneousOnly() const
{
    VitalsSample copy = *this;
    // A new field measured over an interval must be reset here too.
    copy.cpu.reset();
    copy.perCore.clear();
    copy.diskReadBytesPerSecond.reset();
    copy.diskWriteBytesPerSecond.reset();
    copy.networkInBytesPerSecond.reset();
    copy.networkOutBytesPerSecond.reset();
    return copy;
}

} // namespace corbelan
