#pragma once

#include "views/common/USBPanelConfig.h"
#include "views/preparation/PreparationControls.h"
#include "views/preparation/PreparationState.h"

#include <QString>
#include <QWidget>

namespace corbelan {

// The last section of the recovery area, about the USB drive that will carry the installer
// and optionally the recovery kit: the "On your installer USB" heading with its guidance, then
// the connected-USB panel or, while that has nothing to show, a one-line status with
// "Check USB".
namespace ConnectedUSBSection {

// What the connected-USB panel is given: the panel's own configuration.
using PanelConfig = USBPanelConfig;

enum class Guidance { CreateInstaller, InstallerDetected, None };

// A USB kit job (copy or verification), running or finished, keeps the panel up.
[[nodiscard]] bool usbOperationNeedsPanel(const PreparationState &state);
// The panel shows for a scan with drives or a USB kit job; otherwise the status line.
[[nodiscard]] bool showsPanel(const PreparationState &state);
// The panel's configuration; its links jump within the pane, whose view state is `view`.
[[nodiscard]] PanelConfig panelConfig(const PreparationState &state, const PreparationControls &controls,
                                      PreparationViewState &view);
[[nodiscard]] Guidance guidance(const PreparationState &state);
// "USB not checked", the scan's limitation, or "No USB connected".
[[nodiscard]] QString statusLine(const PreparationState &state);
// "Create Installer USB…" by the route: a jump within the pane, or the Installer USB section.
void createInstaller(const PreparationState &state, const PreparationControls &controls, PreparationViewState &view);

// The "usb" jump of `view` scrolls to the section.
[[nodiscard]] QWidget *section(const PreparationState &state, const PreparationControls &controls,
                               PreparationViewState &view, QWidget *parent = nullptr);

} // namespace ConnectedUSBSection

} // namespace corbelan
