/*
 * Builds canned values for tests of recovery kits: kits, a patcher offer, page inputs, drives, a
 * tools volume, kit jobs and failures. The builders return fresh values, so a test can change one
 * field without touching another test. Some feed each other: recoveryInputs() embeds
 * patcherOffer() on the OpenCore route, and driveWithKit() wraps a report such as kitFolder()
 * returns.
 */
#pragma once

#include "PreparationTesting.h"

namespace corbelan::testing {

inline const QDateTime kRecoveryNow(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);

// A kit folder made for the test Mac and target.
inline RecoveryKitFolderReport kitFolder(RecoveryKitState state, bool includesPatcher,
                                         const QString &path = QStringLiteral("/home/me/Kits/Kit"))
{
    // The last argument follows the state: 14 for a Verified kit, 0 for any other state.
    RecoveryKitFolderReport kit = RecoveryKitFolderReport::make(
        QStringLiteral("Tessary Recovery Kit – MacBookPro11,4 – macOS Sequoia – 2026-01-05"), path, state,
        includesPatcher, true, true, {}, state == RecoveryKitState::Verified ? 14 : 0);
    // This is the same version that patcherOffer() gives, so a kit with a patcher matches the
    // offer; change both together.
    if (includesPatcher)
        kit.verifiedPatcherVersion = QStringLiteral("2.4.1");
    return kit;
}

inline PatcherDownloadOffer patcherOffer()
{
    PatcherDownloadOffer offer;
    offer.version = QStringLiteral("2.4.1");
    offer.size = 912'500'000;
    offer.releasePage = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1");
    return offer;
}

// The test Mac on the official route, or on the OpenCore route with the reviewed patcher offer.
inline PreparationInputs recoveryInputs(bool openCore)
{
    PreparationInputs in;
    in.assessment =
        preparationAssessment(openCore ? QStringLiteral("experimental") : QStringLiteral("official"), openCore);
    if (openCore) {
        // The record has to be created before its patcher entry can be filled in; on the official
        // route this code adds none.
        in.assessment.compatibility = CompatibilityRecord{};
        in.assessment.compatibility->oclp.download = patcherOffer();
    }
    in.document.context.key = QStringLiteral("plan-key");
    in.now = kRecoveryNow;
    return in;
}

// The installer drive holding a kit, listed as a copy destination.
inline RecoveryUSBReport driveWithKit(const RecoveryKitFolderReport &kit)
{
    RecoveryUSBReport drive = installerDrive();
    drive.offlineKit = USBEvidence::Found;
    // Checksums count as found only for a Verified kit; other states leave them Unknown, though
    // the kit itself is still Found.
    drive.kitChecksums = kit.state == RecoveryKitState::Verified ? USBEvidence::Found : USBEvidence::Unknown;
    drive.kits = QList<RecoveryKitFolderReport>{kit};
    return drive;
}

inline RecoveryToolsVolumeSelection toolsVolume()
{
    RecoveryToolsVolumeSelection tools;
    tools.diskID = QStringLiteral("disk4");
    tools.volumeName = QStringLiteral("TESSARY");
    tools.mountPath = QStringLiteral("/media/me/TESSARY");
    tools.availableBytes = 8'000'000'000;
    return tools;
}

inline KitOperation kitJob(KitOperation::Kind kind, std::optional<KitOperation::Result> result = std::nullopt)
{
    KitOperation job;
    job.kind = kind;
    job.volumeName = QStringLiteral("Kits");
    job.result = std::move(result);
    return job;
}

inline RecoveryKitFailure kitFailure(RecoveryKitFailure::Kind kind, const QString &message)
{
    RecoveryKitFailure failure;
    failure.kind = kind;
    failure.message = message;
    return failure;
}

} // namespace corbelan::testing
