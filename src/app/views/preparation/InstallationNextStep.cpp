/*
 * Decides what the user should do next about the installer USB, working from the raw preparation
 * inputs. A review key ties a user's confirmation to one plan and one drive; addOpenCoreFirst()
 * compares the stored key with a freshly built one to see whether the confirmation still applies.
 * Both yes-or-no questions first evaluate the scanned drives for a matching installer and answer
 * no without one. Nothing is stored here, so the same inputs give the same answers.
 */
#include "views/preparation/InstallationNextStep.h"
#include "views/common/TargetTitle.h"

#include <QStringList>

namespace corbelan::InstallationNextStep {

namespace {

// Backslashes must be doubled before bars are escaped. In the other order the backslash put before
// a bar would itself be doubled, and the bar would again look like a separator. As written, a|b
// becomes a\|b.
QString escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return text;
}

std::optional<QString> offerVersion(const CompatibilityAssessment &assessment)
{
    if (assessment.compatibility && assessment.compatibility->oclp.download)
        return assessment.compatibility->oclp.download->version;
    return std::nullopt;
}

// A scan that has not run counts as one that found no drives.
QList<RecoveryUSBReport> scannedDrives(const PreparationInputs &inputs)
{
    return inputs.recoveryUSB ? inputs.recoveryUSB->drives : QList<RecoveryUSBReport>{};
}

} // namespace

// Each of the nine parts keeps its place even when its value is absent, so values can't shift into
// a neighbour's position. With no key, model or drive, target T and revision 3 the result is
// unsaved|unknown|T|no-usb||||3|unverified. Changing the format makes stored keys stop matching.
QString reviewKey(const PreparationInputs &inputs, const RecoveryUSBReport *drive)
{
    const CompatibilityAssessment &assessment = inputs.assessment;
    QStringList parts;
    parts << (inputs.document.context.key ? escaped(*inputs.document.context.key) : QStringLiteral("unsaved"));
    parts << (assessment.modelId ? escaped(*assessment.modelId) : QStringLiteral("unknown"));
    parts << escaped(assessment.targetName);
    parts << (drive ? escaped(drive->id) : QStringLiteral("no-usb"));
    parts << (drive ? escaped(drive->name) : QString());
    parts << (drive && drive->installerName ? escaped(*drive->installerName) : QString());
    parts << (drive && drive->sizeBytes ? QString::number(*drive->sizeBytes) : QString());
    // A changed revision gives a different key, so a review made before the change no longer
    // matches, even for the same drive.
    parts << QString::number(inputs.installerCreationRevision);
    if (drive && drive->observationIdentity) {
        QString identity = escaped(drive->observationIdentity->attachment);
        for (const QString &partition : drive->observationIdentity->partitions)
            identity += escaped(partition);
        parts << identity;
    } else {
        parts << QStringLiteral("unverified");
    }
    return parts.join(QLatin1Char('|'));
}

bool addOpenCoreFirst(const PreparationInputs &inputs)
{
    const CompatibilityAssessment &assessment = inputs.assessment;
    if (!assessment.requiresOpenCore())
        return false;
    const QList<RecoveryUSBReport> drives = scannedDrives(inputs);
    const std::optional<RecoveryUSBProgress> progress = RecoveryUSBProgress::evaluate(
        drives, true, assessment.targetName, assessment.modelId, offerVersion(assessment));
    if (!progress || !progress->installerFound || !progress->driveID)
        return false;
    // Points into the local list above, which therefore has to stay alive and unchanged until the
    // function returns.
    const RecoveryUSBReport *drive = nullptr;
    for (const RecoveryUSBReport &candidate : drives) {
        if (candidate.id == *progress->driveID) {
            drive = &candidate;
            break;
        }
    }
    if (!drive)
        return false;
    RecoveryUSBSummary::Context context;
    context.targetName = chosenTarget(assessment);
    context.needsOpenCore = true;
    context.modelId = assessment.modelId;
    context.destinations = inputs.usbDestinations;
    const RecoveryUSBSummary summary = RecoveryUSBSummary::make(*drive, context);
    switch (summary.openCore.kind) {
    case USBOpenCoreFinding::Kind::Found:
        return false;
    // Files made for a different Mac need replacing whatever the user confirmed, so the review key
    // is not consulted.
    case USBOpenCoreFinding::Kind::BuiltForAnotherMac:
        return true;
    case USBOpenCoreFinding::Kind::Missing:
    case USBOpenCoreFinding::Kind::Unknown:
    case USBOpenCoreFinding::Kind::NotNeeded:
        break;
    }
    // For the findings that settle nothing, the user's own review decides. An absent review
    // compares unequal to any key, so it also answers yes.
    return inputs.handoffReviewedFor != reviewKey(inputs, drive);
}

bool compactActionVisible(const PreparationInputs &inputs)
{
    const CompatibilityAssessment &assessment = inputs.assessment;
    // A Mac already on the target major has no installation ahead. The test is skipped when either
    // version is unknown.
    if (assessment.currentOs && assessment.targetMajor && *assessment.currentOs == *assessment.targetMajor)
        return false;
    if (assessment.assessmentScope != QLatin1String("reported-hardware"))
        return false;
    // Any other status, and any scope but reported hardware, hides the bar even when a matching
    // installer is on the USB.
    if (assessment.status != QLatin1String("official") && assessment.status != QLatin1String("experimental")
        && assessment.status != QLatin1String("downgrade"))
        return false;
    const std::optional<RecoveryUSBProgress> progress =
        RecoveryUSBProgress::evaluate(scannedDrives(inputs), assessment.requiresOpenCore(), assessment.targetName,
                                      assessment.modelId, offerVersion(assessment));
    return progress && progress->installerFound;
}

} // namespace corbelan::InstallationNextStep
