#include "views/usb/ConnectedUSBBinding.h"

#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "views/common/ScreenBinding.h"

namespace corbelan {

namespace {

// What the card draws, and whether the preparation scan runs: its end asks for a USB rescan.
struct CardSnapshot
{
    ConnectedUSBCard::Readings readings;
    bool preparationScanning = false;

    bool operator==(const CardSnapshot &) const = default;
};

// What a running kit job does, in the words its own progress shows; none when none runs. The
// job's progress is left out, so a copy's steps draw the card no more often than its start and end.
std::optional<QString> kitWork(const std::optional<KitOperation> &job)
{
    if (!job || !job->isRunning())
        return std::nullopt;
    const QString volume = QStringLiteral("“") + job->volumeName + QStringLiteral("”");
    switch (job->kind) {
    case KitOperation::Kind::CopyToUSB:
        return QStringLiteral("Adding the recovery kit to ") + volume
               + QStringLiteral("… The USB is checked again when it ends.");
    case KitOperation::Kind::Verify:
        return QStringLiteral("Verifying the recovery kit on ") + volume
               + QStringLiteral("… The USB is checked again when it ends.");
    case KitOperation::Kind::SaveToFolder:
        break;
    }
    return QStringLiteral("Saving the recovery kit to a folder… The USB is checked again when it ends.");
}

} // namespace

std::optional<PatcherDownloadOffer> planPatcherOffer(const AppModel &model)
{
    const std::optional<CompatibilityAssessment> &assessment = model.assessment();
    if (!assessment || !assessment->compatibility)
        return std::nullopt;
    return assessment->compatibility->oclp.download;
}

ConnectedUSBCard::Readings connectedUSBReadings(const AppModel &model, const PreflightModel &preflight,
                                                const UsbScreenHooks &hooks)
{
    ConnectedUSBCard::Readings readings;
    readings.compact = model.navigation().section() == AppSection::Overview;
    readings.recoveryUSB = preflight.recoveryUSB();
    readings.verifyingRecoveryUSB = preflight.verifyingRecoveryUSB();
    if (preflight.storage())
        readings.externalDisks = preflight.storage()->externalDisks;
    readings.offer = planPatcherOffer(model);
    readings.context.needsOpenCore = model.assessment() && model.assessment()->requiresOpenCore();
    readings.context.modelId = model.profile() ? model.profile()->modelIdentifier : std::nullopt;
    readings.context.patcherAvailable = hooks.savedPackageFor && hooks.savedPackageFor(readings.offer).has_value();
    readings.context.destinations = preflight.usbDestinations();
    readings.installerUSBWorking = preflight.installerUSBWorking();
    readings.kitWork = kitWork(preflight.kitOperation());
    return readings;
}

ConnectedUSBCard *makeConnectedUSBCard(AppModel &model, PreflightModel &preflight, const UsbScreenHooks &hooks,
                                       bool offersCreation, QWidget *parent)
{
    ConnectedUSBCard::Actions actions;
    actions.verifyRecoveryUSB = [&preflight](const std::optional<PatcherDownloadOffer> &offer) {
        preflight.verifyRecoveryUSB(offer);
    };
    if (offersCreation)
        actions.createInstaller = [&model] { model.setSection(AppSection::InstallerUSB); };
    auto *card = new ConnectedUSBCard(connectedUSBReadings(model, preflight, hooks), std::move(actions), parent);
    // Every family connectedUSBReadings reads, and the section that makes the card compact.
    card->binding()
        .follow(model, &AppModel::macChanged)
        .follow(model, &AppModel::assessmentStateChanged)
        .follow(model.navigation(), &NavigationState::stateChanged)
        .follow(preflight, &PreflightModel::readingsChanged)
        .follow(preflight, &PreflightModel::connectedUSBChanged)
        .follow(preflight, &PreflightModel::kitJobsChanged)
        .follow(preflight, &PreflightModel::patcherDownloadChanged);
    // A scan's start and its end are published on different turns of the event loop (the end
    // comes back from the executor), and the binding draws each turn a family changed, so every
    // end is drawn as a fall of the flag.
    card->binding().draw<CardSnapshot>(
        [&model, &preflight, hooks] {
            return CardSnapshot{connectedUSBReadings(model, preflight, hooks), preflight.scanning()};
        },
        [card](const CardSnapshot &next) {
            card->setReadings(next.readings);
            card->preparationScanningChanged(next.preparationScanning);
        });
    card->binding().redraw();
    return card;
}

} // namespace corbelan
