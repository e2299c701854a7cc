#pragma once

#include "views/common/InstallerUSBSheetRoutes.h"
#include "views/usb/InstallerUSBSheet.h"
#include "views/usb/InstallerUSBSheetInputs.h"
#include "views/usb/InstallerUSBWorkspace.h"
#include "views/usb/UsbScreenHooks.h"

#include <QPointer>
#include <QWidget>

namespace corbelan {

class AppModel;
class InstallerUSBSheetPresenter;
class ConnectedUSBCard;
class PaneScrollArea;
class PreflightModel;
class ScreenBinding;

// The Installer USB section over the models: the page, the connected-USB card below it and the
// installer-USB sheet (through its presenter), shown while the controller holds a guide and
// closed when it drops it. Every control calls the controller, the app model or a hook; the
// screen keeps no state. It draws one snapshot of the page's readings through its binding, once
// per event-loop turn after a followed family changed.
class InstallerUSBScreen final : public QWidget
{
    Q_OBJECT

public:
    // `model` and `preflight` must outlive the screen.
    InstallerUSBScreen(AppModel &model, PreflightModel &preflight, UsbScreenHooks hooks, QWidget *parent = nullptr);

    [[nodiscard]] InstallerUSBWorkspace *workspace() const { return m_workspace; }
    [[nodiscard]] InstallerUSBSheet *sheet() const;
    [[nodiscard]] ConnectedUSBCard *connectedUSBCard() const { return m_card; }
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }

    // The configuration "Choose USB…" hands to the controller, built from the plan as it is now.
    [[nodiscard]] InstallerUSBConfig config() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] InstallerUSBWorkspace::Readings snapshot() const;
    void draw(const InstallerUSBWorkspace::Readings &readings);
    [[nodiscard]] InstallerUSBWorkspace::Readings workspaceReadings() const;
    // From this page the patcher and the recovery kit are found on the Preparation screen.
    [[nodiscard]] InstallerUSBSheetRoutes sheetRoutes();

    AppModel &m_model;
    PreflightModel &m_preflight;
    UsbScreenHooks m_hooks;
    PaneScrollArea *m_scroll = nullptr;
    InstallerUSBWorkspace *m_workspace = nullptr;
    ConnectedUSBCard *m_card = nullptr;
    InstallerUSBSheetPresenter *m_sheet = nullptr;
    ScreenBinding *m_binding = nullptr;
};

// The hooks filled from the app model and the controller; both must outlive them.
[[nodiscard]] UsbScreenHooks modelHooks(AppModel &model, PreflightModel &preflight);
// The configuration "Choose USB…" hands to the controller, built from the plan as it is now;
// its kit request reads the plan again when the controller asks.
[[nodiscard]] InstallerUSBConfig installerUSBConfig(AppModel &model, const UsbScreenHooks &hooks);

} // namespace corbelan
