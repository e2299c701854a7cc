#pragma once

#include "views/preparation/PreparationControls.h"
#include "views/usb/UsbScreenHooks.h"

#include <memory>

class QWidget;

namespace corbelan {

class AppModel;
class PreflightModel;
class PreparationPane;

// The widgets of the other screen areas the Preparation screen places, as the program builds
// them over the app model and its preparation controller.
[[nodiscard]] std::unique_ptr<PreparationNeighbours> programNeighbours(AppModel &model);

// The Preparation pane as the program composes it.
[[nodiscard]] PreparationPane *preparationPane(AppModel &model, QWidget *parent = nullptr);

// The Installer USB page's hooks as the program fills them: the models' calls and the status
// block of Apple's installer download.
[[nodiscard]] UsbScreenHooks programUSBHooks(AppModel &model, PreflightModel &preflight);

} // namespace corbelan
