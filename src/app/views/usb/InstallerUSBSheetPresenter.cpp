/*
 * Keeps one sheet in step with the controller's guide. A change in a followed family makes the
 * binding take readings() and hand them to draw(), which opens a sheet, updates the open one, or
 * closes it when there is no guide. The way back is actions(), whose callbacks call the
 * controller, the app model or the host's routes; the sheet then changes when the controller
 * reports its new state. A sheet is opened only on a visible host, so the host's show event
 * triggers another draw.
 */
#include "views/usb/InstallerUSBSheetPresenter.h"

#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "views/common/ScreenBinding.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QEvent>
#include <QWidget>

namespace corbelan {

InstallerUSBSheetPresenter::InstallerUSBSheetPresenter(AppModel &model, PreflightModel &preflight, QWidget *host,
                                                       InstallerUSBSheetRoutes routes)
    : QObject(host)
    , m_model(model)
    , m_preflight(preflight)
    , m_host(host)
    , m_routes(std::move(routes))
    , m_binding(new ScreenBinding(this))
{
    // Every family the sheet's readings come from.
    m_binding->follow(preflight, &PreflightModel::readingsChanged)
        .follow(preflight, &PreflightModel::connectedUSBChanged)
        .follow(preflight, &PreflightModel::kitJobsChanged)
        .follow(preflight, &PreflightModel::patcherDownloadChanged);
    // An empty optional is a reading too: it stands for "no guide" and makes draw() close the
    // sheet.
    m_binding->draw<std::optional<InstallerUSBSheetReadings>>(
        [this] { return readings(); }, [this](const std::optional<InstallerUSBSheetReadings> &next) { draw(next); });
    // A guide that opened while the host was hidden shows its sheet once the host is on screen.
    host->installEventFilter(this);
    m_binding->redraw();
}

bool InstallerUSBSheetPresenter::eventFilter(QObject *watched, QEvent *event)
{
    // The readings may be the same as when draw() found the host hidden and opened nothing, so
    // this draw must not depend on a change.
    if (watched == m_host && event->type() == QEvent::Show)
        m_binding->redrawAlways();
    return QObject::eventFilter(watched, event);
}

// Copies the controller's state into one value, so that the sheet can compare it with what it
// shows. Progress and log go along in full; the sheet leaves them out when it decides whether to
// rebuild.
std::optional<InstallerUSBSheetReadings> InstallerUSBSheetPresenter::readings() const
{
    const std::optional<InstallerUSBGuide> &guide = m_preflight.installerUSBGuide();
    if (!guide)
        return std::nullopt;
    InstallerUSBSheetReadings readings;
    readings.guide = *guide;
    readings.verifyingRecoveryUSB = m_preflight.verifyingRecoveryUSB();
    readings.recoveryUSB = m_preflight.recoveryUSB();
    // Only whether a package exists for this guide's offer is passed on, not the package itself.
    readings.savedPackage = m_preflight.savedPackageFor(guide->config.offer).has_value();
    const std::optional<PatcherStatus> &patcher = m_preflight.patcher();
    // Either version is enough to count as installed. Without a patcher status the result is
    // false, and the sheet offers to get the patcher instead of opening it.
    readings.oclpInstalled = patcher && (patcher->installedVersion || patcher->appVersion);
    readings.isDownloading = m_preflight.isDownloading();
    readings.download = m_preflight.download();
    readings.downloadVersion = m_preflight.downloadVersion();
    readings.installerLogText = m_preflight.installerLogText();
    readings.savingKit = m_preflight.savingKit();
    readings.usbDestinations = m_preflight.usbDestinations();
    return readings;
}

// The callbacks hold the controller by reference, so it must outlive any sheet that received them.
// Those for routes and diagnostics go through this presenter and read its members when pressed.
InstallerUSBSheetActions InstallerUSBSheetPresenter::actions()
{
    InstallerUSBSheetActions actions;
    PreflightModel &preflight = m_preflight;
    actions.verifyRecoveryUSB = [&preflight](const std::optional<PatcherDownloadOffer> &offer) {
        preflight.verifyRecoveryUSB(offer);
    };
    actions.copyInstallerUSBCommand = [&preflight] { preflight.copyInstallerUSBCommand(); };
    actions.cancelInstallerUSB = [&preflight] { preflight.cancelInstallerUSB(); };
    actions.confirmInstallerUSB = [&preflight] { preflight.confirmInstallerUSB(); };
    actions.stopInstallerUSB = [&preflight] { preflight.stopInstallerUSB(); };
    actions.restartInstallerUSBChoice = [&preflight] { preflight.restartInstallerUSBChoice(); };
    actions.recheckInstallerUSB = [&preflight] { preflight.recheckInstallerUSB(); };
    actions.addInstallerKit = [&preflight] { preflight.addInstallerKit(); };
    actions.retryInstallerKit = [&preflight] { preflight.retryInstallerKit(); };
    actions.useExistingInstallerUSB = [&preflight] { preflight.useExistingInstallerUSB(); };
    actions.finishInstallerUSB = [&preflight](const std::optional<PatcherDownloadOffer> &offer) {
        preflight.finishInstallerUSB(offer);
    };
    actions.selectInstallerUSB = [&preflight](std::optional<qsizetype> index) { preflight.selectInstallerUSB(index); };
    actions.acknowledgeInstallerUSB = [&preflight](bool value) { preflight.acknowledgeInstallerUSB(value); };
    actions.setIncludeKit = [&preflight](bool value) { preflight.setIncludeKit(value); };
    actions.setIncludePatcher = [&preflight](bool value) { preflight.setIncludePatcher(value); };
    actions.setShowInstallerLog = [&preflight](bool value) { preflight.setShowInstallerLog(value); };
    actions.openPatcher = [this] { m_routes.openPatcher(); };
    actions.getPatcher = [this] { m_routes.getPatcher(); };
    actions.openRecovery = [this] { m_routes.openRecovery(); };
    actions.openTerminal = [&preflight] { preflight.openInstallerTerminal(); };
    actions.copyDiagnostics = [this] { m_model.copyDiagnostics(); };
    return actions;
}

// Brings the sheet in line with the readings and can be repeated freely: without a guide and
// without a sheet it does nothing.
void InstallerUSBSheetPresenter::draw(const std::optional<InstallerUSBSheetReadings> &readings)
{
    if (!readings) {
        if (m_sheet) {
            // dismiss() comes first, as the sheet turns an ordinary close into a cancel request.
            // deleteLater() keeps the object alive until control is back in the event loop, so a
            // handler of the sheet still running can finish. Clearing the pointer lets the next
            // guide open a new sheet.
            m_sheet->dismiss();
            m_sheet->deleteLater();
            m_sheet = nullptr;
        }
        return;
    }
    // An open sheet is reused even for another guide; setReadings() compares the ids and resets
    // what belonged to the old one.
    if (m_sheet) {
        m_sheet->setReadings(*readings);
        return;
    }
    // The sheet belongs to the host's window: none before the host is on screen.
    if (!m_host || !m_host->isVisible())
        return;
    m_sheet = new InstallerUSBSheet(*readings, actions(), m_host);
    // open() returns at once, unlike exec(), so the binding can go on delivering changes while the
    // sheet is up.
    m_sheet->open();
}

} // namespace corbelan
