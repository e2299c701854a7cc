#pragma once

#include "foundation/EnumTable.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace corbelan {

// The system's memory and thermal figures as the kernel gives them: what the platform's statistics
// return and what the health readings carry on.

// The kernel's memory-pressure levels, ordered by their raw integers.
enum class MemoryPressure { Normal = 1, Warning = 2, Critical = 4 };

// nullopt for 0, 3, 5 and above, and negative numbers.
[[nodiscard]] std::optional<MemoryPressure> memoryPressureFromRaw(qint64 raw);
[[nodiscard]] int rawValue(MemoryPressure pressure);
// "Normal", "Elevated", "Critical".
[[nodiscard]] QString title(MemoryPressure pressure);

struct MemoryReading
{
    quint64 totalBytes = 0;
    quint64 usedBytes = 0;
    quint64 wiredBytes = 0;
    quint64 compressedBytes = 0;
    quint64 cachedBytes = 0;
    quint64 swapUsedBytes = 0;
    // Absent when the level could not be read.
    std::optional<MemoryPressure> pressure;

    bool operator==(const MemoryReading &) const = default;

    // used ÷ total, at most 1; 0 when the total is 0.
    [[nodiscard]] double usedFraction() const;
};

// macOS's thermal states, ordered by their raw integers.
enum class ThermalLevel { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };

// nullopt for 4 and above and for negative numbers.
[[nodiscard]] std::optional<ThermalLevel> thermalLevelFromRaw(qint64 raw);
[[nodiscard]] int rawValue(ThermalLevel level);
// "Nominal", "Fair", "Serious", "Critical".
[[nodiscard]] QString title(ThermalLevel level);

// Where a thermal state comes from: macOS's own, or (on Linux) the kernel's thermal zones and the
// processors' throttle counters, mapped to the same four levels. Raw strings are its JSON form.
enum class ThermalSource { MacOS, KernelThermalZones };

[[nodiscard]] const EnumTable<ThermalSource> &thermalSourceTable();
// The source as the subject that starts a sentence: "macOS", "The kernel’s thermal zones".
[[nodiscard]] QString sentenceSubject(ThermalSource source);
// The subject's verb in the present: "reports" for macOS, "report" for the zones.
[[nodiscard]] QString reportsVerb(ThermalSource source);

struct ThermalReading
{
    ThermalLevel level = ThermalLevel::Nominal;
    // Percent of full speed macOS allows; 100 is not limited.
    std::optional<qint64> cpuSpeedLimit;
    ThermalSource source = ThermalSource::MacOS;

    bool operator==(const ThermalReading &) const = default;

    [[nodiscard]] bool isSpeedLimited() const;
};

} // namespace corbelan
