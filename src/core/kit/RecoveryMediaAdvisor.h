#pragma once

#include <QString>

#include <optional>

namespace corbelan {

struct RecoveryUSBReport;

// How far one inspected drive is from being the installer and recovery media the plan needs.
enum class RecoveryMediaStatus {
    ProtectedDrive,
    InspectAgain,
    NeedsInstaller,
    InspectInstaller,
    NeedsOpenCore,
    InspectOpenCore,
    NeedsRecoveryKit,
    KitCorrupted,
    InstallerFilesFound,
    RecoveryFilesFound
};

struct RecoveryMediaGuidance
{
    RecoveryMediaStatus status = RecoveryMediaStatus::InspectAgain;
    QString headline;
    QString detail;

    bool operator==(const RecoveryMediaGuidance &) const = default;
};

namespace RecoveryMediaAdvisor {

// Classifies one drive for the current plan. The target name is compared ignoring case; the model
// identifier and patcher version, when given, must match a verified kit exactly.
[[nodiscard]] RecoveryMediaGuidance advise(const RecoveryUSBReport &drive, bool needsOpenCore,
                                           const std::optional<QString> &targetName,
                                           const std::optional<QString> &modelId,
                                           const std::optional<QString> &patcherVersion);

} // namespace RecoveryMediaAdvisor

} // namespace corbelan
