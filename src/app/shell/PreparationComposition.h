#pragma once

#include "views/preparation/PreparationPane.h"
#include "views/usb/UsbScreenHooks.h"

namespace corbelan {

class AppModel;
class PreflightModel;

// The program's model of the Preparation pane over the app model and its preparation controller:
// what it reads, what its controls call, and the state families it follows.
[[nodiscard]] PreparationPaneModel paneModel(AppModel &model);

// The parts the program fills over the app model: the recovery and installation areas, the
// installation guide sheet and the compact bar.
[[nodiscard]] PreparationPaneParts programParts(AppModel &model);

// The patcher offer the preparation side works with: the plan's reviewed offer, only for a Mac
// whose hardware was read (a hand-entered Mac gets none). Kit copies are confirmed with it.
[[nodiscard]] std::optional<PatcherDownloadOffer> reviewedPatcherOffer(AppModel &model);

// The Installer USB page's hooks as the program fills them: the models' calls and the status
// block of Apple's installer download.
[[nodiscard]] UsbScreenHooks programUSBHooks(AppModel &model, PreflightModel &preflight);

} // namespace corbelan
