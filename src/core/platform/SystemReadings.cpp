#include "platform/SystemReadings.h"

namespace corbelan {

std::optional<MemoryPressure> memoryPressureFromRaw(qint64 raw)
{
    switch (raw) {
    case 1:
        return MemoryPressure::Normal;
    case 2:
        return MemoryPressure::Warning;
    case 4:
        return MemoryPressure::Critical;
    default:
        return std::nullopt;
    }
}

int rawValue(MemoryPressure pressure)
{
    return static_cast<int>(pressure);
}

QString title(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::Normal:
        return QStringLiteral("Normal");
    case MemoryPressure::Warning:
        return QStringLiteral("Elevated");
    case MemoryPressure::Critical:
        return QStringLiteral("Critical");
    }
    return {};
}

double MemoryReading::usedFraction() const
{
    if (totalBytes == 0)
        return 0;
    const double fraction = static_cast<double>(usedBytes) / static_cast<double>(totalBytes);
    return fraction > 1 ? 1.0 : fraction;
}

std::optional<ThermalLevel> thermalLevelFromRaw(qint64 raw)
{
    if (raw < rawValue(ThermalLevel::Nominal) || raw > rawValue(ThermalLevel::Critical))
        return std::nullopt;
    return static_cast<ThermalLevel>(raw);
}

int rawValue(ThermalLevel level)
{
    return static_cast<int>(level);
}

QString title(ThermalLevel level)
{
    switch (level) {
    case ThermalLevel::Nominal:
        return QStringLiteral("Nominal");
    case ThermalLevel::Fair:
        return QStringLiteral("Fair");
    case ThermalLevel::Serious:
        return QStringLiteral("Serious");
    case ThermalLevel::Critical:
        return QStringLiteral("Critical");
    }
    return {};
}

const EnumTable<ThermalSource> &thermalSourceTable()
{
    static const EnumTable<ThermalSource> table{
        {ThermalSource::MacOS, "macOS"},
        {ThermalSource::KernelThermalZones, "kernelThermalZones"},
    };
    return table;
}

QString sentenceSubject(ThermalSource source)
{
    return source == ThermalSource::KernelThermalZones ? QStringLiteral("The kernel’s thermal zones")
                                                       : QStringLiteral("macOS");
}

QString reportsVerb(ThermalSource source)
{
    return source == ThermalSource::KernelThermalZones ? QStringLiteral("report") : QStringLiteral("reports");
}

bool ThermalReading::isSpeedLimited() const
{
    return cpuSpeedLimit && *cpuSpeedLimit < 100;
}

} // namespace corbelan
