/*
 * Turns the findings about a USB drive into written steps for adding OpenCore, and decides whether
 * the installation area may be completed. The steps pass through checks in order, each of which
 * can return early, so the full instructions appear only for a drive that gets past them all. The
 * completion rule works on flags alone; neither function reads a disk.
 */
#include "ExistingInstallerHandoff.h"

#include "kit/RecoveryUSBReport.h"

namespace corbelan {

QStringList ExistingInstallerHandoff::steps(const RecoveryUSBReport &drive, const std::optional<QString> &targetModel,
                                            const std::optional<QString> &targetMacOS)
{
    // For the installer files and the GUID layout, unknown evidence stops the steps just as
    // absence does. For OpenCore files only Found stops them, so an unknown result there still
    // lets the steps through.
    if (drive.protectedReason || drive.installerFiles != USBEvidence::Found || drive.gptLayout != USBEvidence::Found
        || drive.openCoreFiles == USBEvidence::Found) {
        return {};
    }
    // An installer without a name counts as a mismatch. Letter case is ignored, so "sequoia"
    // matches "Sequoia"; with no target version the check is skipped.
    if (targetMacOS && (!drive.installerName || drive.installerName->compare(*targetMacOS, Qt::CaseInsensitive) != 0)) {
        return {QStringLiteral("Confirm this USB's installer is for macOS ") + *targetMacOS
                + QStringLiteral(" before using the target-specific OCLP Build steps.")};
    }
    if (drive.efiPartition != USBEvidence::Found) {
        return {QStringLiteral("An EFI partition wasn't confirmed; the installer files alone don't prove the USB "
                               "can hold OpenCore."),
                QStringLiteral("Inspect its layout without erasing it. If OCLP can't use this disk, follow "
                               "Dortania's official installer preparation on separately backed-up disposable "
                               "media.")};
    }
    // An empty model is treated like a missing one, so the sentence built below never names a
    // blank model.
    const QString model =
        targetModel && !targetModel->isEmpty() ? *targetModel : QStringLiteral("the destination Mac's identifier");
    return {QStringLiteral("Keep this installer. Don't choose Create macOS Installer: it erases the whole USB."),
            QStringLiteral("In OCLP Settings, choose the destination Mac model: ") + model
                + QStringLiteral(". This matters when working from another Mac."),
            QStringLiteral("Choose Build and Install OpenCore. Carefully select this external USB and its EFI, not "
                           "your internal disk."),
            QStringLiteral("After OCLP finishes, check again and test startup on the destination Mac. File "
                           "inspection cannot prove bootability.")};
}

bool InstallationPreparationReview::canComplete(bool targetAlreadyInstalled, bool installerFound, bool needsOpenCore,
                                                bool openCoreFound, bool handoffReviewed,
                                                [[maybe_unused]] bool kitAvailable,
                                                [[maybe_unused]] bool offlineLimitationsReviewed)
{
    if (targetAlreadyInstalled)
        return true;
    // An installer that needs OpenCore but shows none still completes once the handoff was
    // reviewed; without an installer no other flag here helps.
    return installerFound && (!needsOpenCore || openCoreFound || handoffReviewed);
}

} // namespace corbelan
