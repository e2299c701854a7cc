#pragma once

#include "views/usb/InstallerUSBSheetInputs.h"

class QWidget;

namespace corbelan {

// The content of the sheet while the installer is being made, checked or given its kit: the
// phase rows, the bar of the two long phases, one status line and, while Apple's tool runs,
// the disclosure of its log's last lines.
[[nodiscard]] QWidget *makeInstallerUSBProgress(const InstallerUSBSheetReadings &readings,
                                                const InstallerUSBSheetActions &actions, QWidget *parent = nullptr);

} // namespace corbelan
