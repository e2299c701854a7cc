/*
 * Adds up the payload sizes that are known and compares the sum with the drive's capacity to reach
 * a cautious verdict. Payloads without a usable size are collected by name, and they rule out the
 * verdict that the sizes fit. The explanation turns the verdict into fixed text.
 */
#include "kit/RecoveryUSBSizePlanner.h"

#include "kit/RecoveryUSBReport.h"

namespace corbelan {

const EnumTable<RecoveryUSBSizeVerdict> &recoveryUSBSizeVerdictTable()
{
    static const EnumTable<RecoveryUSBSizeVerdict> table{
        {RecoveryUSBSizeVerdict::ProtectedDisk, "protectedDisk"},
        {RecoveryUSBSizeVerdict::TooSmallForKnownFiles, "tooSmallForKnownFiles"},
        {RecoveryUSBSizeVerdict::UnknownRequirements, "unknownRequirements"},
        {RecoveryUSBSizeVerdict::LayoutNotValidated, "layoutNotValidated"},
    };
    return table;
}

QString RecoveryUSBSizeAssessment::explanation() const
{
    switch (verdict) {
    case RecoveryUSBSizeVerdict::ProtectedDisk:
        return QStringLiteral("Keep this drive untouched. It isn’t eligible for USB creation.");
    case RecoveryUSBSizeVerdict::TooSmallForKnownFiles:
        return QStringLiteral("Too small even for the known recovery files. No disk changes made.");
    case RecoveryUSBSizeVerdict::UnknownRequirements:
        return QStringLiteral("The full recovery USB’s space needs aren’t known yet. Installer contents, tools, EFI or "
                              "patch-support files may take more space than measured.");
    case RecoveryUSBSizeVerdict::LayoutNotValidated:
        return QStringLiteral(
            "Known file sizes fit on paper; partition layout and boot support still need validation.");
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return {};
}

RecoveryUSBSizeAssessment RecoveryUSBSizePlanner::assess(const RecoveryUSBReport &drive,
                                                         const QList<RecoveryUSBPayload> &assets)
{
    RecoveryUSBSizeAssessment assessment;
    qint64 sum = 0;
    bool overflowed = false;
    for (const RecoveryUSBPayload &asset : assets) {
        // Zero and negative sizes count as unmeasured, so they can't lower the sum.
        if (!asset.bytes || *asset.bytes <= 0) {
            assessment.unmeasuredAssets.append(asset.name);
            continue;
        }
        // On overflow the builtin leaves a wrapped number in sum, so the flag keeps it out of the
        // result and out of the comparison. Payloads after this one are not examined.
        if (__builtin_add_overflow(sum, *asset.bytes, &sum)) {
            assessment.unmeasuredAssets.append(QStringLiteral("Combined file size exceeds supported range"));
            overflowed = true;
            break;
        }
    }
    if (!overflowed)
        assessment.knownFileBytes = sum;

    // A drive of 8 GB with 10 GB of known files is too small even if other payloads are
    // unmeasured, because those could only add to the need. Equal sizes count as fitting on paper.
    // After an overflow, an unprotected drive ends at UnknownRequirements.
    const bool sizesKnown = drive.sizeBytes && *drive.sizeBytes > 0 && !overflowed;
    if (drive.protectedReason)
        assessment.verdict = RecoveryUSBSizeVerdict::ProtectedDisk;
    else if (sizesKnown && *drive.sizeBytes < sum)
        assessment.verdict = RecoveryUSBSizeVerdict::TooSmallForKnownFiles;
    else if (sizesKnown && assessment.unmeasuredAssets.isEmpty())
        assessment.verdict = RecoveryUSBSizeVerdict::LayoutNotValidated;
    else
        assessment.verdict = RecoveryUSBSizeVerdict::UnknownRequirements;
    return assessment;
}

} // namespace corbelan
