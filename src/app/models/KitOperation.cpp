/*
 * Ties a kit job to the drive it ran on and words its result. A drive's identity is captured from
 * one report and later compared with another, after the identifier itself has matched. The
 * announcement picks its sentence by the type held in the result.
 */
#include "models/KitOperation.h"
#include "platform/SystemNames.h"

namespace corbelan {
namespace {

// Joins several lambdas into one visitor, so a result type added to the variant without a lambda
// for it fails to compile.
template <class... Cases> struct Overloaded : Cases...
{
    using Cases::operator()...;
};
template <class... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

KitCopySuccess KitCopySuccess::from(const RecoveryKitOutcome &outcome)
{
    // The values follow the field order of KitCopySuccess; swapping the two neighbouring flags
    // would still compile. The last count comes from the integrity check, not from the list of
    // copied files.
    return {outcome.contents.folder, outcome.contents.files, outcome.contents.includesPatcher,
            outcome.contents.includesTessary, outcome.integrity.fileCount};
}

KitOperation::DriveIdentity KitOperation::DriveIdentity::of(const RecoveryUSBReport &drive)
{
    DriveIdentity identity;
    // Without an observed identity the UUID list stays empty, which makes matches() fall back to
    // name and size.
    if (drive.observationIdentity)
        identity.volumeUUIDs = drive.observationIdentity->partitions;
    identity.name = drive.name;
    identity.sizeBytes = drive.sizeBytes;
    return identity;
}

bool KitOperation::DriveIdentity::matches(const RecoveryUSBReport &drive) const
{
    // UUIDs decide only when both sides have them, and the whole lists must agree in order: a job
    // with A and B does not match a drive with only A, even if name and size are equal.
    if (!volumeUUIDs.isEmpty() && drive.observationIdentity && !drive.observationIdentity->partitions.isEmpty())
        return volumeUUIDs == drive.observationIdentity->partitions;
    return name == drive.name && sizeBytes == drive.sizeBytes;
}

bool KitOperation::isOn(const RecoveryUSBReport &drive) const
{
    // A folder save has no drive identifier and so is on no drive; a job without a recorded
    // identity is matched by identifier alone.
    return driveID && *driveID == drive.id && (!driveIdentity || driveIdentity->matches(drive));
}

QString announcement(const KitOperation::Result &result, const QString &volume)
{
    return std::visit(
        Overloaded{
            [&volume](const KitCopySuccess &success) {
                return QStringLiteral("Recovery files copied to ") + volume + QStringLiteral(" · files verified. ")
                       + (success.includesPatcher ? QStringLiteral("It includes the verified OCLP installer.")
                                                  : QStringLiteral("It doesn’t include the OCLP installer."))
                       + QStringLiteral(" Open it in ") + SystemNames::current().fileManager
                       + QStringLiteral(", or test the USB on the destination Mac.");
            },
            [](const RecoveryKitFailure &failure) { return failure.message; },
            [](const KitOperation::Verified &verified) {
                return QStringLiteral("Recovery kit verified: %1 files match their checksums.")
                    .arg(verified.integrity.fileCount);
            },
            [](const KitOperation::VerifyFailed &failed) {
                // A stop request also arrives as VerifyFailed, so it is told apart here before the
                // wording that reports a bad kit.
                if (failed.integrity.outcome == OfflineKitIntegrity::Outcome::Cancelled)
                    return QStringLiteral("Verification stopped. Nothing was changed.");
                return QStringLiteral("The recovery kit didn’t verify. ") + failed.integrity.explanation;
            },
        },
        result);
}

} // namespace corbelan
