/*
 * Answers the installation area's questions about installers and the chosen drive from one
 * snapshot of state. Nothing is cached, so each call works the answer out again.
 */
#include "views/preparation/InstallationScene.h"

#include "models/PreflightModel.h"
#include "views/common/TargetTitle.h"

namespace corbelan {

std::optional<LocalInstaller> hostInstallerOf(const PreparationInputs &inputs)
{
    const std::optional<double> major = inputs.assessment.targetMajor;
    // The first match in list order wins, so the order of the installers decides between two
    // copies of the same major.
    for (const LocalInstaller &installer : inputs.installers) {
        if (installer.major() == major)
            return installer;
    }
    return std::nullopt;
}

std::optional<LocalInstaller> InstallationScene::hostInstaller() const
{
    return hostInstallerOf(state.inputs());
}

QList<AppleFullInstaller> InstallationScene::appleChoices(std::optional<double> major) const
{
    // A list that is absent is treated as empty, so callers get no choices rather than a failure.
    return installersOfMajor(state.inputs().appleInstallers.value_or(QList<AppleFullInstaller>{}), major);
}

std::optional<RecoveryUSBSummary> InstallationScene::installationSummary() const
{
    const std::optional<RecoveryUSBReport> drive = state.installationDrive();
    if (!drive)
        return std::nullopt;
    RecoveryUSBSummary::Context context;
    context.targetName = chosenTarget(assessment());
    context.needsOpenCore = state.needsOpenCore();
    context.modelId = assessment().modelId;
    // With no reviewed offer the required version is left unset in the context.
    if (const std::optional<PatcherDownloadOffer> offer = state.reviewedOffer())
        context.requiredPatcherVersion = offer->version;
    context.patcherAvailable = state.inputs().hasSavedPackage;
    context.destinations = state.inputs().usbDestinations;
    return RecoveryUSBSummary::make(*drive, context);
}

} // namespace corbelan
