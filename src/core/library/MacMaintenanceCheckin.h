#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corbelan {

struct HardwareProfile;
struct PatcherStatus;
struct TimeMachineStatus;

// One maintenance check-in of this Mac: the readings that matter after an upgrade.
struct MacMaintenanceCheckin
{
    QUuid id;
    QDateTime checkedAt;
    QString modelIdentifier;
    QString macOSVersion;
    std::optional<QString> macOSBuild;
    // The patcher version the Mac booted with, as the patcher reports it.
    std::optional<QString> bootedOpenCore;
    std::optional<QString> rootPatchVersion;
    // The macOS version the root patches were applied for.
    std::optional<QString> rootPatchOS;
    std::optional<QDateTime> lastBackup;

    // A check-in of these readings with a new id, or none when the profile's model identifier or
    // macOS version is missing or not of the saved-Mac form.
    [[nodiscard]] static std::optional<MacMaintenanceCheckin> from(const HardwareProfile &profile,
                                                                   const std::optional<PatcherStatus> &patcher,
                                                                   const std::optional<TimeMachineStatus> &timeMachine,
                                                                   const QDateTime &now);

    // Equal readings: everything but the id and the time.
    [[nodiscard]] bool sameReadings(const MacMaintenanceCheckin &other) const;
    // What changed since `previous` (a check-in of the same model), as sentences; one sentence
    // when there was no previous check-in or nothing changed.
    [[nodiscard]] QStringList changes(const std::optional<MacMaintenanceCheckin> &previous) const;

    bool operator==(const MacMaintenanceCheckin &) const = default;
};

} // namespace corbelan
