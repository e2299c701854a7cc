#include "RecoveryMediaAdvisor.h"

#include "RecoveryUSBReport.h"

#include <algorithm>

namespace corbelan {

namespace {

using Status = RecoveryMediaStatus;

bool hasCompleteKit(const RecoveryUSBReport &drive, const std::optional<QString> &targetName,
                    const std::optional<QString> &modelId, const std::optional<QString> &patcherVersion)
{
    if (!drive.kits)
        return false;
    return std::any_of(drive.kits->cbegin(), drive.kits->cend(), [&](const RecoveryKitFolderReport &kit) {
        return kit.completeForUnsupported(modelId, targetName, patcherVersion);
    });
}

// Rows up to the installer itself; nothing once the installer is present and of the target.
std::optional<RecoveryMediaGuidance> installerGuidance(const RecoveryUSBReport &drive,
                                                       const std::optional<QString> &targetName)
{
    if (drive.protectedReason)
        return RecoveryMediaGuidance{Status::ProtectedDrive, QStringLiteral("Keep this drive unchanged"),
                                     *drive.protectedReason};
    if (drive.gptLayout != USBEvidence::Found) {
        return RecoveryMediaGuidance{
            Status::InspectAgain, QStringLiteral(u"Check this USB’s layout"),
            QStringLiteral("A GUID partition layout wasn't confirmed. Don't change this drive until you've "
                           "identified it.")};
    }
    if (drive.installerFiles == USBEvidence::Missing) {
        return RecoveryMediaGuidance{
            Status::NeedsInstaller, QStringLiteral("Add the macOS installer"),
            QStringLiteral("Tessary couldn't find a complete-looking macOS installer on this drive.")};
    }
    if (drive.installerFiles == USBEvidence::Unknown) {
        return RecoveryMediaGuidance{Status::InspectInstaller, QStringLiteral("Check the macOS installer"),
                                     QStringLiteral("The installer files weren't accessible to this scan. Connect "
                                                    "or mount the installer volume and scan again.")};
    }
    if (targetName && !drive.installerName) {
        return RecoveryMediaGuidance{
            Status::InspectInstaller, QStringLiteral(u"Installer found · version unknown"),
            QStringLiteral("The installer structure is visible, but its macOS version couldn't be established. "
                           "Confirm it matches macOS ")
                + *targetName + QStringLiteral(" before using this drive.")};
    }
    if (targetName && drive.installerName->compare(*targetName, Qt::CaseInsensitive) != 0) {
        return RecoveryMediaGuidance{Status::InspectInstaller, QStringLiteral(u"Installer found · wrong macOS version"),
                                     QStringLiteral("This USB contains a macOS ") + *drive.installerName
                                         + QStringLiteral(" installer, but you're preparing for macOS ") + *targetName
                                         + QStringLiteral(". Keep the drive unchanged and choose matching media.")};
    }
    return std::nullopt;
}

RecoveryMediaGuidance openCoreGuidance(const RecoveryUSBReport &drive, const std::optional<QString> &targetName,
                                       const std::optional<QString> &modelId,
                                       const std::optional<QString> &patcherVersion)
{
    if (drive.efiPartition != USBEvidence::Found) {
        return {Status::InspectOpenCore, QStringLiteral(u"Installer found · EFI layout needs review"),
                QStringLiteral("An EFI partition wasn't confirmed. The installer is present, but we can't assume "
                               "this USB can accept OpenCore without reviewing its layout. Don't reformat until "
                               "you've checked it.")};
    }
    if (drive.openCoreFiles == USBEvidence::Unknown) {
        return {Status::InspectOpenCore, QStringLiteral(u"Installer found · OpenCore not verified"),
                QStringLiteral("An EFI partition exists, but wasn't mounted for this read-only check. OpenCore may "
                               "already be there. Don't erase or recreate the installer just because its EFI "
                               "couldn't be inspected.")};
    }
    if (drive.openCoreFiles == USBEvidence::Missing) {
        return {Status::NeedsOpenCore, QStringLiteral(u"Installer found · OpenCore needs attention"),
                QStringLiteral("The installer is here, but OpenCore files weren't found on an accessible EFI. OCLP "
                               "can build OpenCore for the selected Mac without recreating this installer.")};
    }
    if (drive.offlineKit == USBEvidence::Found && drive.kitChecksums == USBEvidence::Missing) {
        return {Status::KitCorrupted, QStringLiteral("Replace the recovery kit"),
                QStringLiteral("Some offline recovery files no longer match their checksums. Save a fresh kit after "
                               "the installer is created.")};
    }
    if (drive.offlineKit != USBEvidence::Found || drive.kitChecksums != USBEvidence::Found) {
        return {Status::NeedsRecoveryKit, QStringLiteral("Add a recovery kit to this USB"),
                QStringLiteral("The installer and OpenCore files are visible. Add and verify an offline recovery "
                               "kit in case Wi-Fi is unavailable later.")};
    }
    if (hasCompleteKit(drive, targetName, modelId, patcherVersion)) {
        return {Status::RecoveryFilesFound, QStringLiteral("Installer and recovery files found"),
                QStringLiteral("OpenCore and kit file structures look present. Booting this Mac and offline "
                               "post-install patching haven't been tested.")};
    }
    return {Status::NeedsRecoveryKit, QStringLiteral("Add the required OCLP installer package"),
            QStringLiteral("File checksums alone do not make a complete unsupported offline kit. Download the "
                           "reviewed package and add a fresh kit without rebuilding this installer.")};
}

} // namespace

RecoveryMediaGuidance RecoveryMediaAdvisor::advise(const RecoveryUSBReport &drive, bool needsOpenCore,
                                                   const std::optional<QString> &targetName,
                                                   const std::optional<QString> &modelId,
                                                   const std::optional<QString> &patcherVersion)
{
    if (std::optional<RecoveryMediaGuidance> guidance = installerGuidance(drive, targetName))
        return *guidance;
    if (!needsOpenCore) {
        return {Status::InstallerFilesFound, QStringLiteral("Apple installer files found"),
                QStringLiteral("This looks like an Apple installer volume. A successful startup and install still "
                               "need to be tested.")};
    }
    return openCoreGuidance(drive, targetName, modelId, patcherVersion);
}

} // namespace corbelan
