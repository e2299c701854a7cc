/*
 * Builds the sample drives, copies, offers and requests that the downloads tests share. The values
 * are chosen to fit together, with the same volume, model and target name recurring, so a test can
 * combine them and then overwrite the few fields it is about.
 */
#pragma once

#include "app/models/PreflightTesting.h"
#include "kit/OfflineKit.h"
#include "kit/RecoveryUSBReport.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"
#include "views/common/USBPanelConfig.h"

#include <QUuid>

namespace corbelan::testing {

// An external drive that holds nothing the scan recognised yet, on a GUID layout.
inline RecoveryUSBReport usbDrive(const QString &id, const QString &name)
{
    RecoveryUSBReport drive;
    drive.id = id;
    drive.name = name;
    drive.sizeBytes = 32'000'000'000;
    drive.gptLayout = USBEvidence::Found;
    drive.efiPartition = USBEvidence::Found;
    drive.installerFiles = USBEvidence::Missing;
    drive.offlineKit = USBEvidence::Missing;
    drive.kits = QList<RecoveryKitFolderReport>{};
    return drive;
}

// A kit copy onto the drive that has not ended.
inline KitOperation runningCopy(const QString &driveID, RecoveryKitPhase phase = RecoveryKitPhase::Preparing,
                                KitOperation::Kind kind = KitOperation::Kind::CopyToUSB)
{
    // Only the phase is set, never a result. A caller that passes Completed must add the result
    // itself, as the screenshot cases do.
    KitOperation operation;
    operation.id = QUuid::createUuid();
    operation.kind = kind;
    operation.driveID = driveID;
    operation.volumeName = QStringLiteral("Tessary");
    operation.progress.phase = phase;
    return operation;
}

// Uses the same model and target name as kitContext(), so the panel and a request agree.
inline USBPanelConfig panelConfig()
{
    USBPanelConfig config;
    config.targetName = QStringLiteral("Sequoia");
    config.modelId = QStringLiteral("MacBookPro11,3");
    config.host = QStringLiteral("this preparation Mac");
    return config;
}

// Only the version and the page link vary. A prerelease such as 2.5.0b1 also comes out as stable
// until the caller changes its channel.
inline PatcherDownloadOffer offerOfVersion(const QString &version)
{
    PatcherDownloadOffer offer;
    offer.version = version;
    offer.channel = QStringLiteral("stable");
    offer.publishedAt = QStringLiteral("2025-08-01");
    offer.size = 880'000'000;
    offer.releasePage = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/") + version;
    return offer;
}

inline OfflineKit::Context kitContext()
{
    OfflineKit::Context context;
    context.modelId = QStringLiteral("MacBookPro11,3");
    context.targetName = QStringLiteral("Sequoia");
    return context;
}

// A tools volume as a scan lists it, with its free space read.
inline RecoveryToolsVolumeSelection toolsVolume(const QString &diskID)
{
    return RecoveryToolsVolumeSelection{diskID, QStringLiteral("Tessary"), QStringLiteral("/Volumes/Tessary"),
                                        8'000'000'000};
}

// fresh decides the wording of the sheet's confirm button: true gives "Add Fresh Kit", false "Add
// Recovery Kit". The summary's installer matches the context's target, Sequoia, so no mismatch
// shows by default.
inline PendingKitCopy kitRequest(bool fresh)
{
    RecoveryUSBSummary summary;
    summary.installer = USBInstallerFinding::matching(QStringLiteral("Sequoia"));
    return PendingKitCopy(toolsVolume(QStringLiteral("disk4")), QStringLiteral("SanDisk"), summary, kitContext(), fresh,
                          QStringLiteral("this preparation Mac"), QStringLiteral("MacBookPro11,3 → macOS Sequoia"),
                          std::nullopt);
}

} // namespace corbelan::testing
