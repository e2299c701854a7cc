#pragma once

#include "kit/OfflineKit.h"
#include "media/PatcherDownloadOffer.h"
#include "views/common/USBPanelConfig.h"
#include "views/preparation/PreparationState.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

// The last section of the recovery area, about the USB drive that will carry the installer
// and optionally the recovery kit: the "On your installer USB" heading with its guidance, then
// the connected-USB panel or, while that has nothing to show, a one-line status with
// "Check USB".
namespace ConnectedUSBSection {

// What the connected-USB panel is given: the panel's own configuration.
using PanelConfig = USBPanelConfig;

enum class Guidance { CreateInstaller, InstallerDetected, None };

struct Actions
{
    // Selects the area of an identifier and scrolls to it.
    std::function<void(const QString &id)> jump;
    // Switches the window to the Installer USB section.
    std::function<void()> showInstallerUSBSection;
    std::function<void(const std::optional<PatcherDownloadOffer> &offer)> verifyRecoveryUSB;
    // The kit context of the current plan (none after publishing why) and the recovery area's
    // save-to-folder action, handed to the panel; the recovery area fills both.
    std::function<std::optional<OfflineKit::Context>()> kitContext;
    std::function<void()> saveToFolder;
    // Builds the connected-USB panel of the installer and recovery-kit screens for the config.
    std::function<QWidget *(const PanelConfig &config,
                            const std::function<std::optional<OfflineKit::Context>()> &kitContext,
                            const std::function<void()> &saveToFolder, QWidget *parent)>
        panel;
};

// A USB kit job (copy or verification), running or finished, keeps the panel up.
[[nodiscard]] bool usbOperationNeedsPanel(const PreparationState &state);
// The panel shows for a scan with drives or a USB kit job; otherwise the status line.
[[nodiscard]] bool showsPanel(const PreparationState &state);
[[nodiscard]] PanelConfig panelConfig(const PreparationState &state, const std::function<void(const QString &)> &jump);
[[nodiscard]] Guidance guidance(const PreparationState &state);
// "USB not checked", the scan's limitation, or "No USB connected".
[[nodiscard]] QString statusLine(const PreparationState &state);
// "Create Installer USB…" by the route: a jump within the pane, or the Installer USB section.
void createInstaller(const PreparationState &state, const Actions &actions);

// `highlight` is the scroll request of the "usb" jump.
[[nodiscard]] QWidget *section(const PreparationState &state, const Actions &actions, int highlight = 0,
                               QWidget *parent = nullptr);

} // namespace ConnectedUSBSection

} // namespace corbelan
