/*
 * Connects the Preparation and Installer USB screens to widgets from other screen areas, so that
 * those screens need not build them themselves. ProgramNeighbours builds each widget on request
 * over the app model and its preflight controller, and preparationPane hands one such object to
 * the new pane. The Installer USB page is served by a set of hooks instead.
 */
#include "shell/PreparationComposition.h"

#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "views/downloads/AppleInstallerProgressView.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/preparation/PreparationPane.h"
#include "views/usb/InstallerUSBScreen.h"
#include "views/usb/InstallerUSBSheetPresenter.h"

namespace corbelan {

namespace {

class ProgramNeighbours final : public PreparationNeighbours
{
public:
    explicit ProgramNeighbours(AppModel &model)
        : m_model(model)
    {
    }

    QWidget *connectedUSBPanel(const USBPanelConfig &config,
                               std::function<std::optional<OfflineKit::Context>()> kitContext,
                               std::function<void()> saveToFolder, QWidget *parent) override
    {
        return RecoveryUSBPanel::forModel(m_model.preflight(), config, std::move(kitContext), std::move(saveToFolder),
                                          parent);
    }

    void configureConnectedUSBPanel(QWidget &panel, const USBPanelConfig &config) override
    {
        // A panel of another type is left as it is, since the caller passes a plain widget.
        if (auto *usb = qobject_cast<RecoveryUSBPanel *>(&panel))
            usb->setConfig(config);
    }

    QWidget *appleInstallerProgress(QWidget *parent) override
    {
        // The flag is true here and false in programUSBHooks, where the page itself shows the
        // list's error.
        return AppleInstallerProgressView::forModel(m_model.preflight(), true, parent);
    }

    void presentInstallerUSBSheet(QWidget *host, InstallerUSBSheetRoutes routes) override
    {
        new InstallerUSBSheetPresenter(m_model, m_model.preflight(), host, std::move(routes));
    }

private:
    AppModel &m_model;
};

} // namespace

std::unique_ptr<PreparationNeighbours> programNeighbours(AppModel &model)
{
    return std::make_unique<ProgramNeighbours>(model);
}

PreparationPane *preparationPane(AppModel &model, QWidget *parent)
{
    return new PreparationPane(model, programNeighbours(model), parent);
}

UsbScreenHooks programUSBHooks(AppModel &model, PreflightModel &preflight)
{
    // Starts from the models' own hooks and replaces just the progress widget. The lambda holds
    // preflight by reference, so the controller must outlive the hooks.
    UsbScreenHooks hooks = modelHooks(model, preflight);
    hooks.appleInstallerProgress = [&preflight]() -> QWidget * {
        // The page lists Apple's installers itself and shows the list's error beside them.
        return AppleInstallerProgressView::forModel(preflight, false);
    };
    return hooks;
}

} // namespace corbelan
