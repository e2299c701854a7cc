#pragma once

#include "foundation/EnumTable.h"

#include <QString>

#include <optional>

namespace corbelan {

// What kind of Mac the readings come from, as far as heat is concerned. Built once at discovery
// from the processor's brand string; recorded sessions keep a copy.
struct ThermalProfile
{
    enum class Architecture { Intel, AppleSilicon };

    Architecture architecture = Architecture::Intel;
    // Absent when no brand string was read.
    std::optional<QString> cpuName;
    // Intel's rated maximum junction temperature, °C; only for processors Intel rates in the table.
    std::optional<double> junctionLimitCelsius;
    std::optional<bool> hasBattery;
    std::optional<bool> hasFans;
    std::optional<qint64> displayCount;

    bool operator==(const ThermalProfile &) const = default;

    // Intel with nothing else known; stands in wherever no profile exists.
    [[nodiscard]] static const ThermalProfile &unknownIntel();
    [[nodiscard]] static ThermalProfile from(const std::optional<QString> &brand, bool appleSilicon,
                                             std::optional<bool> hasBattery, std::optional<bool> hasFans,
                                             std::optional<qint64> displayCount);

    // What heat judgements on an Intel Mac measure against: the rated limit, else 100 °C.
    // Absent on Apple silicon.
    [[nodiscard]] std::optional<double> workingLimitCelsius() const;
    // Explains that limit to the user, without a closing full stop; absent on Apple silicon.
    [[nodiscard]] std::optional<QString> limitSentence() const;
};

[[nodiscard]] const EnumTable<ThermalProfile::Architecture> &thermalArchitectureTable();

} // namespace corbelan
