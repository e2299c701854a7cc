#include "views/usb/ConnectedUSBBinding.h"

#include "models/AppModel.h"
#include "models/PreflightModel.h"

namespace corbelan {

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
    readings.context.patcherAvailable = hooks.savedDownload && hooks.savedDownload(readings.offer).has_value();
    readings.context.destinations = preflight.usbDestinations();
    readings.installerUSBWorking = preflight.installerUSBWorking();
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
    const auto update = [card, &model, &preflight, hooks] {
        card->setReadings(connectedUSBReadings(model, preflight, hooks));
    };
    QObject::connect(&preflight, &PreflightModel::connectedUSBChanged, card, update);
    QObject::connect(&preflight, &PreflightModel::readingsChanged, card, update);
    QObject::connect(&preflight, &PreflightModel::patcherDownloadChanged, card, update);
    QObject::connect(&model, &AppModel::assessmentStateChanged, card, update);
    QObject::connect(&model, &AppModel::macChanged, card, update);
    QObject::connect(&model.navigation(), &NavigationState::sectionChanged, card, update);
    // The end of each preparation scan is followed by a USB rescan.
    QObject::connect(&preflight, &PreflightModel::readingsChanged, card,
                     [card, wasScanning = preflight.scanning()](const PreparationReadings &readings) mutable {
                         if (readings.scanning == wasScanning)
                             return;
                         wasScanning = readings.scanning;
                         card->preparationScanningChanged(readings.scanning);
                     });
    return card;
}

} // namespace corbelan
