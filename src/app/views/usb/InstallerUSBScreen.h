#pragma once

#include "views/usb/InstallerUSBSheet.h"
#include "views/usb/InstallerUSBSheetInputs.h"
#include "views/usb/InstallerUSBWorkspace.h"
#include "views/usb/UsbScreenHooks.h"

#include <QPointer>
#include <QWidget>

namespace corbelan {

class AppModel;
class ConnectedUSBCard;
class PaneScrollArea;
class PreflightModel;

// The Installer USB section over the models: the page, the connected-USB card below it and the
// installer-USB sheet, shown while the controller holds a guide and closed when it drops it.
// Every control calls the controller, the app model or a hook; the screen keeps no state.
class InstallerUSBScreen final : public QWidget
{
    Q_OBJECT

public:
    // `model` and `preflight` must outlive the screen.
    InstallerUSBScreen(AppModel &model, PreflightModel &preflight, UsbScreenHooks hooks, QWidget *parent = nullptr);

    [[nodiscard]] InstallerUSBWorkspace *workspace() const { return m_workspace; }
    [[nodiscard]] InstallerUSBSheet *sheet() const { return m_sheet; }

    // The configuration "Choose USB…" hands to the controller, built from the plan as it is now.
    [[nodiscard]] InstallerUSBConfig config() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] InstallerUSBWorkspace::Readings workspaceReadings() const;
    [[nodiscard]] InstallerUSBSheetReadings sheetReadings(const InstallerUSBGuide &guide) const;
    [[nodiscard]] InstallerUSBSheetActions sheetActions();
    void updateWorkspace();
    void updateSheet();

    AppModel &m_model;
    PreflightModel &m_preflight;
    UsbScreenHooks m_hooks;
    PaneScrollArea *m_scroll = nullptr;
    InstallerUSBWorkspace *m_workspace = nullptr;
    ConnectedUSBCard *m_card = nullptr;
    QPointer<InstallerUSBSheet> m_sheet;
};

// The hooks filled from the app model and the controller; both must outlive them.
[[nodiscard]] UsbScreenHooks modelHooks(AppModel &model, PreflightModel &preflight);
// The configuration "Choose USB…" hands to the controller, built from the plan as it is now;
// its kit request reads the plan again when the controller asks.
[[nodiscard]] InstallerUSBConfig installerUSBConfig(AppModel &model, const UsbScreenHooks &hooks);

} // namespace corbelan
