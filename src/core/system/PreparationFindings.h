#pragma once

#include "foundation/EnumTable.h"

#include <QString>

#include <optional>

namespace corbelan {

// The power situation before an installation.
enum class PowerState {
    External,      // an internal battery reports mains power
    Battery,       // an internal battery reports that it runs on battery
    NotApplicable, // no internal battery answered on a computer said not to be portable
    Unavailable,   // power could not be established
};

[[nodiscard]] const EnumTable<PowerState> &powerStateTable();

// Free space on the startup volume.
struct StorageFinding
{
    static constexpr const char *kStartupContext = "Startup volume (/)";

    // A finding about the startup volume.
    explicit StorageFinding(std::optional<qint64> availableBytes = std::nullopt,
                            bool purgeableEstimateIsLarger = false);

    // The plausibility rule of a startup-volume reading: the available capacity counts only on
    // a volume known to be local, with 0 <= available < 2^53 and 0 < total >= available.
    // Otherwise the finding has no available bytes and no purgeable estimate.
    [[nodiscard]] static StorageFinding measured(std::optional<qint64> available, std::optional<qint64> total,
                                                 std::optional<qint64> importantUsage, std::optional<bool> local);

    std::optional<qint64> availableBytes;
    // The estimate of space available for important use, which counts purgeable files, is
    // larger than `availableBytes`.
    bool purgeableEstimateIsLarger = false;
    QString context;

    bool operator==(const StorageFinding &) const = default;
};

// The quick readings an installation needs, stamped with the time they were taken.
struct PreparationFindings
{
    QString checkedAt; // ISO 8601 UTC with whole seconds
    StorageFinding storage;
    PowerState power = PowerState::Unavailable;
    std::optional<int> externalStorageVolumes; // mounted volumes on external storage devices
    std::optional<int> nonBuiltInDisplays;     // online displays other than a built-in panel

    bool operator==(const PreparationFindings &) const = default;
};

} // namespace corbelan
