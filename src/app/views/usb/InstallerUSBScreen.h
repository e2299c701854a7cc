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
class ScreenBinding;

// The Installer USB section over the models: the page, the connected-USB card below it and the
// installer-USB sheet, shown while the controller holds a guide and closed when it drops it.
// Every control calls the controller, the app model or a hook; the screen keeps no state. It
// draws one snapshot of the page's and the sheet's readings through its binding, once per
// event-loop turn after a followed family changed; an open sheet stays open and redraws from
// the new snapshot.
class InstallerUSBScreen final : public QWidget
{
    Q_OBJECT

public:
    // `model` and `preflight` must outlive the screen.
    InstallerUSBScreen(AppModel &model, PreflightModel &preflight, UsbScreenHooks hooks, QWidget *parent = nullptr);

    [[nodiscard]] InstallerUSBWorkspace *workspace() const { return m_workspace; }
    [[nodiscard]] InstallerUSBSheet *sheet() const { return m_sheet; }
    [[nodiscard]] ConnectedUSBCard *connectedUSBCard() const { return m_card; }
    [[nodiscard]] ScreenBinding &binding() const { return *m_binding; }

    // The configuration "Choose USB…" hands to the controller, built from the plan as it is now.
    [[nodiscard]] InstallerUSBConfig config() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the page and the sheet show; the sheet's readings while the controller holds a guide.
    struct Snapshot
    {
        InstallerUSBWorkspace::Readings workspace;
        std::optional<InstallerUSBSheetReadings> sheet;

        bool operator==(const Snapshot &) const = default;
    };

    [[nodiscard]] Snapshot snapshot() const;
    void draw(const Snapshot &snapshot);
    [[nodiscard]] InstallerUSBWorkspace::Readings workspaceReadings() const;
    [[nodiscard]] InstallerUSBSheetReadings sheetReadings(const InstallerUSBGuide &guide) const;
    [[nodiscard]] InstallerUSBSheetActions sheetActions();
    void updateSheet(const std::optional<InstallerUSBSheetReadings> &readings);

    AppModel &m_model;
    PreflightModel &m_preflight;
    UsbScreenHooks m_hooks;
    PaneScrollArea *m_scroll = nullptr;
    InstallerUSBWorkspace *m_workspace = nullptr;
    ConnectedUSBCard *m_card = nullptr;
    QPointer<InstallerUSBSheet> m_sheet;
    ScreenBinding *m_binding = nullptr;
};

// The hooks filled from the app model and the controller; both must outlive them.
[[nodiscard]] UsbScreenHooks modelHooks(AppModel &model, PreflightModel &preflight);
// The configuration "Choose USB…" hands to the controller, built from the plan as it is now;
// its kit request reads the plan again when the controller asks.
[[nodiscard]] InstallerUSBConfig installerUSBConfig(AppModel &model, const UsbScreenHooks &hooks);

} // namespace corbelan
