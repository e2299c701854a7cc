#pragma once

#include "views/preparation/PreparationState.h"

#include "models/KitOperation.h"

namespace corbelan::testing {

// An assessment of this Mac's reported hardware going to macOS 15 "Sequoia".
inline CompatibilityAssessment preparationAssessment(const QString &status, bool openCore = false)
{
    CompatibilityAssessment a;
    a.status = status;
    a.assessmentScope = QStringLiteral("reported-hardware");
    a.identityStatus = QStringLiteral("reported");
    a.modelId = QStringLiteral("MacBookPro11,4");
    a.currentOs = 12;
    a.targetMajor = 15;
    a.targetName = QStringLiteral("Sequoia");
    if (openCore)
        a.route = QStringLiteral("oclp-stable");
    return a;
}

// The plan as this version reads it: a reviewed patcher release covers the target, and no package
// of it was reviewed, so none can be offered.
inline void withoutReviewedPackage(PreparationInputs &in)
{
    in.assessment.compatibility = CompatibilityRecord{};
    in.assessment.compatibility->oclp.status = QStringLiteral("stable");
    in.assessment.compatibility->oclp.release =
        PatcherRelease{QStringLiteral("2.4.1"), QStringLiteral("stable"), QStringLiteral("2025-06-01"), std::nullopt};
}

// A USB drive holding the target's installer on a GUID layout with an EFI partition.
inline RecoveryUSBReport installerDrive(const QString &id = QStringLiteral("disk4"))
{
    RecoveryUSBReport drive;
    drive.id = id;
    drive.name = QStringLiteral("SanDisk");
    drive.sizeBytes = 32'000'000'000;
    drive.gptLayout = USBEvidence::Found;
    drive.efiPartition = USBEvidence::Found;
    drive.installerFiles = USBEvidence::Found;
    drive.installerName = QStringLiteral("Sequoia");
    return drive;
}

inline RecoveryUSBScan scanOf(QList<RecoveryUSBReport> drives)
{
    RecoveryUSBScan scan;
    scan.drives = std::move(drives);
    return scan;
}

inline LocalInstaller localInstaller(const QString &version, std::optional<qint64> size)
{
    LocalInstaller installer;
    installer.version = version;
    installer.sizeBytes = size;
    return installer;
}

inline AppleFullInstaller appleInstaller(const QString &version, qint64 size)
{
    AppleFullInstaller installer;
    installer.version = version;
    installer.sizeBytes = size;
    return installer;
}

inline PreparationTask taskOf(const QString &id)
{
    PreparationTask task;
    task.id = id;
    return task;
}

inline DetectedPreparationRow detectedRow(const QString &id, const QString &message, const QString &comparison)
{
    DetectedPreparationRow row;
    row.id = id;
    row.message = message;
    row.comparison = comparison;
    return row;
}

inline KitCopySuccess copied(bool includesPatcher)
{
    KitCopySuccess success;
    success.includesPatcher = includesPatcher;
    return success;
}

} // namespace corbelan::testing
