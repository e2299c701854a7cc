#pragma once

#include "views/usb/InstallerUSBSheetInputs.h"

class QWidget;

namespace corbelan {

// The content of the sheet once the run has ended: what became of the USB (a callout for a
// refused, failed or stopped run; for a created installer the read-back card, then, when it
// was verified, the phone-plan actions and the next step).
[[nodiscard]] QWidget *makeInstallerUSBResult(const InstallerUSBSheetReadings &readings,
                                              const InstallerUSBSheetActions &actions, QWidget *parent = nullptr);

// The content of the sheet in the Terminal path: the numbered steps to finish there.
[[nodiscard]] QWidget *makeInstallerUSBTerminalSteps(const InstallerUSBGuide &guide, QWidget *parent = nullptr);

} // namespace corbelan
