#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

struct RecoveryUSBReport;

// How far the connected USB drive that is furthest along has come for the current plan.
struct RecoveryUSBProgress
{
    // The `id` of the drive's report.
    std::optional<QString> driveID;
    // The installer of the target, on a GUID layout with an EFI partition.
    bool installerFound = false;
    // A checked offline recovery kit made for the plan on the drive, with or without an installer
    // (with the patcher package when the route needs OpenCore).
    bool kitVerified = false;
    // Every file the route needs was found on the drive.
    bool filesFound = false;

    // No drive, nothing found.
    [[nodiscard]] static RecoveryUSBProgress none() { return {}; }

    // The progress of the first drive with the highest score (installer 4, kit 2, files 1) above
    // zero; drives that must be left unchanged are skipped. Nothing when no drive scores.
    [[nodiscard]] static std::optional<RecoveryUSBProgress> evaluate(const QList<RecoveryUSBReport> &drives,
                                                                     bool needsOpenCore,
                                                                     const std::optional<QString> &targetName,
                                                                     const std::optional<QString> &modelId,
                                                                     const std::optional<QString> &patcherVersion);

    bool operator==(const RecoveryUSBProgress &) const = default;
};

} // namespace corbelan
