#pragma once

#include "views/usb/ConnectedUSBCard.h"
#include "views/usb/UsbScreenHooks.h"

namespace corbelan {

class AppModel;
class PreflightModel;

// The plan's patcher offer: the download of the assessment's patcher record.
[[nodiscard]] std::optional<PatcherDownloadOffer> planPatcherOffer(const AppModel &model);

// The card's readings from the models as they are now.
[[nodiscard]] ConnectedUSBCard::Readings connectedUSBReadings(const AppModel &model, const PreflightModel &preflight,
                                                              const UsbScreenHooks &hooks);

// The connected-USB card over the models: its binding follows the families the readings come
// from, it rescans through the controller (also after each preparation scan ends) and, with
// `offersCreation`, leads to the Installer USB page.
[[nodiscard]] ConnectedUSBCard *makeConnectedUSBCard(AppModel &model, PreflightModel &preflight,
                                                     const UsbScreenHooks &hooks, bool offersCreation,
                                                     QWidget *parent = nullptr);

} // namespace corbelan
