/*
 * Derives values from a finished drive report: the two kit evidence values from a list of kits,
 * the settled EFI evidence, and a status line. Putting a new checksum result into a report yields
 * a changed copy and recomputes the kit evidence, so the list and the two values stay in
 * agreement.
 */
#include "kit/RecoveryUSBReport.h"

#include "kit/OfflineKitIntegrity.h"

#include <algorithm>
#include <array>

namespace corbelan {

// The best kit decides: one verified kit gives Found and Found even beside a failed one. A failed
// kit beside an unverified one gives Found and Missing, and unverified kits alone give Found and
// Unknown.
std::pair<USBEvidence, USBEvidence> RecoveryUSBReport::legacyKitEvidence(const QList<RecoveryKitFolderReport> &kits)
{
    if (kits.isEmpty())
        return {USBEvidence::Missing, USBEvidence::Missing};
    const auto hasState = [&](RecoveryKitState state) {
        return std::any_of(kits.cbegin(), kits.cend(),
                           [state](const RecoveryKitFolderReport &kit) { return kit.state == state; });
    };
    if (hasState(RecoveryKitState::Verified))
        return {USBEvidence::Found, USBEvidence::Found};
    if (hasState(RecoveryKitState::FailedVerification))
        return {USBEvidence::Found, USBEvidence::Missing};
    return {USBEvidence::Found, USBEvidence::Unknown};
}

RecoveryUSBReport RecoveryUSBReport::updatingKit(const QString &path, const OfflineKitIntegrity &integrity) const
{
    if (!kits)
        return *this;
    const auto kit = std::find_if(kits->cbegin(), kits->cend(),
                                  [&](const RecoveryKitFolderReport &candidate) { return candidate.path == path; });
    if (kit == kits->cend())
        return *this;
    // The iterator belongs to this report's list, so only its offset is used to reach the same kit
    // in the copy.
    RecoveryUSBReport updated = *this;
    (*updated.kits)[kit - kits->cbegin()].apply(integrity);
    std::tie(updated.offlineKit, updated.kitChecksums) = legacyKitEvidence(*updated.kits);
    return updated;
}

USBEvidence RecoveryUSBReport::efiPartitionSettled() const
{
    // With gptLayout Missing and efiPartition Unknown the answer is Missing; an EFI partition that
    // was actually found stays Found.
    if (gptLayout == USBEvidence::Missing && efiPartition != USBEvidence::Found)
        return USBEvidence::Missing;
    return efiPartition;
}

QString RecoveryUSBReport::summary() const
{
    if (protectedReason)
        return *protectedReason;
    // The package's integrity against the offer is a separate question from what the drive holds.
    const std::array<USBEvidence, 8> values{gptLayout,  efiPartition, openCoreFiles,  installerFiles,
                                            offlineKit, kitChecksums, patcherPackage, tessaryApp};
    // Missing is tested before Unknown, so a drive with both is called incomplete.
    if (std::find(values.cbegin(), values.cend(), USBEvidence::Missing) != values.cend())
        return QStringLiteral("Recovery USB is incomplete");
    if (std::find(values.cbegin(), values.cend(), USBEvidence::Unknown) != values.cend())
        return QStringLiteral("Some recovery files couldn’t be inspected");
    return QStringLiteral("Recovery files located · boot not tested");
}

} // namespace corbelan
