#include "views/usb/InstallerUSBScreen.h"

#include "design/Backdrop.h"
#include "design/ExternalLink.h"
#include "design/ThemePalette.h"
#include "kit/OfflineKitSpacePlanner.h"
#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/common/TargetPicker.h"
#include "views/common/TargetTitle.h"
#include "views/usb/ConnectedUSBBinding.h"
#include "views/usb/InstallerUSBSheet.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corbelan {

InstallerUSBScreen::InstallerUSBScreen(AppModel &model, PreflightModel &preflight, UsbScreenHooks hooks,
                                       QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_preflight(preflight)
    , m_hooks(std::move(hooks))
    , m_scroll(new PaneScrollArea(this))
    , m_binding(new ScreenBinding(this))
{
    setObjectName(QStringLiteral("section-installerUSB"));
    m_card = makeConnectedUSBCard(model, preflight, m_hooks, false);

    InstallerUSBWorkspace::Actions actions;
    // The configuration is built at the press, from the plan as it is then.
    actions.chooseUSB = [this](const LocalInstaller &installer) {
        m_preflight.prepareAppleInstallerUSB(installer, config());
    };
    actions.fetchAppleInstaller = m_hooks.fetchAppleInstaller;
    actions.checkAppleInstallers = m_hooks.checkAppleInstallers;
    actions.rescanLocalInstallers = [&preflight] { preflight.refresh(); };
    actions.continueWithUSB = [&model] { model.showInstallation(true); };
    actions.openLink = [](const QString &address) { ExternalLink::open(address); };
    InstallerUSBWorkspace::Embedded embedded;
    embedded.targetPicker = new TargetPicker(model, TargetPicker::Context::Installer);
    embedded.connectedUSB = m_card;
    if (m_hooks.appleInstallerProgress)
        embedded.appleInstallerProgress = m_hooks.appleInstallerProgress();
    m_workspace = new InstallerUSBWorkspace(workspaceReadings(), std::move(actions), embedded);

    auto *canvas = new Backdrop;
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->addWidget(new PaneColumn(m_workspace, PaneColumn::Top::Standard, canvas));
    canvasLayout->addStretch(1);
    m_scroll->replaceContent(canvas, false);
    followThemePalette(m_scroll, Theme::Color::canvas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // Every family the page and the sheet read, and only here.
    m_binding->follow(&model, &AppModel::assessmentStateChanged)
        .follow(&preflight, &PreflightModel::readingsChanged)
        .follow(&preflight, &PreflightModel::connectedUSBChanged)
        .follow(&preflight, &PreflightModel::kitJobsChanged)
        .follow(&preflight, &PreflightModel::patcherDownloadChanged)
        .follow(&preflight, &PreflightModel::appleInstallerStateChanged);
    m_binding->draw<Snapshot>([this] { return snapshot(); }, [this](const Snapshot &next) { draw(next); });
    m_binding->redraw();
}

InstallerUSBConfig InstallerUSBScreen::config() const
{
    return installerUSBConfig(m_model, m_hooks);
}

UsbScreenHooks modelHooks(AppModel &model, PreflightModel &preflight)
{
    const QPointer<AppModel> app(&model);
    const QPointer<PreflightModel> controller(&preflight);
    UsbScreenHooks hooks;
    hooks.savedDownload = [controller](const std::optional<PatcherDownloadOffer> &offer) {
        return controller ? controller->savedDownload(offer) : std::nullopt;
    };
    hooks.recoveryKitContext = [app](const std::optional<PatcherDownloadOffer> &offer,
                                     const std::optional<PatcherDownloadRecord> &saved) {
        return app ? app->recoveryKitContext(offer, saved) : std::nullopt;
    };
    hooks.matchingInstallerUSB = [app] { return app ? app->matchingInstallerUSB() : std::nullopt; };
    hooks.ensureAppleInstallers = [controller] {
        if (controller)
            controller->ensureAppleInstallers();
    };
    hooks.checkAppleInstallers = [controller] {
        if (controller)
            controller->checkAppleInstallers();
    };
    hooks.fetchAppleInstaller = [controller](const AppleFullInstaller &installer) {
        if (controller)
            controller->fetchAppleInstaller(installer);
    };
    hooks.startDownload = [controller](const PatcherDownloadOffer &offer) {
        if (controller)
            controller->startDownload(offer);
    };
    return hooks;
}

InstallerUSBConfig installerUSBConfig(AppModel &model, const UsbScreenHooks &hooks)
{
    const std::optional<CompatibilityAssessment> &assessment = model.assessment();
    const std::optional<PatcherDownloadOffer> offer = planPatcherOffer(model);
    InstallerUSBConfig made;
    made.targetName = assessment ? assessment->targetName : QString();
    made.targetChosen = assessment && assessment->targetMajor;
    made.needsOpenCore = assessment && assessment->requiresOpenCore();
    made.modelId = assessment ? assessment->modelId : std::nullopt;
    made.patcherAvailable = hooks.savedDownload && hooks.savedDownload(offer).has_value();
    made.offer = offer;
    made.host = QStringLiteral("this Mac");
    // The request reads the plan when the controller asks, after the USB was written.
    made.kitRequest = [app = &model, hooks = hooks](const RecoveryToolsVolumeSelection &selection,
                                                    const RecoveryUSBSummary &summary,
                                                    bool includePatcher) -> std::optional<PendingKitCopy> {
        const std::optional<PatcherDownloadOffer> currentOffer = planPatcherOffer(*app);
        const std::optional<PatcherDownloadRecord> saved =
            includePatcher && hooks.savedDownload ? hooks.savedDownload(currentOffer) : std::nullopt;
        const std::optional<OfflineKit::Context> context =
            hooks.recoveryKitContext ? hooks.recoveryKitContext(currentOffer, saved) : std::nullopt;
        if (!context)
            return std::nullopt;
        std::optional<qint64> required;
        try {
            required = OfflineKitSpacePlanner::required(*context).requiredFreeBytes;
        } catch (const std::exception &) {
            // Without an estimate the confirmation shows no size; the copy checks space itself.
        }
        const bool fresh = summary.kit.folder().has_value();
        const std::optional<CompatibilityAssessment> &plan = app->assessment();
        return PendingKitCopy(selection, selection.volumeName, summary, *context, fresh, QStringLiteral("this Mac"),
                              plan ? targetTitle(*plan) : QString(), required);
    };
    if (model.planner()) {
        made.savePlanToPhone = [app = &model] {
            if (PlannerModel *planner = app->planner())
                planner->sharePlan();
        };
        made.savePlanHTML = [app = &model] {
            if (PlannerModel *planner = app->planner())
                planner->exportPlan();
        };
    }
    made.phonePlanner = model.planner();
    return made;
}

void InstallerUSBScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // A creation begun elsewhere shows its sheet over this page too: the sheet waits for the
    // page to be on screen, which the snapshot cannot see.
    m_binding->redrawAlways();
    if (!m_preflight.storage())
        m_preflight.refresh();
    if (m_hooks.ensureAppleInstallers)
        m_hooks.ensureAppleInstallers();
    if (!m_preflight.recoveryUSB() && !m_preflight.verifyingRecoveryUSB())
        m_preflight.verifyRecoveryUSB(planPatcherOffer(m_model));
}

InstallerUSBWorkspace::Readings InstallerUSBScreen::workspaceReadings() const
{
    InstallerUSBWorkspace::Readings readings;
    const std::optional<CompatibilityAssessment> &assessment = m_model.assessment();
    if (assessment) {
        readings.targetName = chosenTarget(*assessment);
        readings.requiresOpenCore = assessment->requiresOpenCore();
    }
    readings.target = m_model.target();
    readings.matchingInstallerUSB = m_hooks.matchingInstallerUSB ? m_hooks.matchingInstallerUSB() : std::nullopt;
    readings.verifyingRecoveryUSB = m_preflight.verifyingRecoveryUSB();
    readings.installers = m_preflight.installers();
    readings.appleInstallers = m_preflight.appleInstallers();
    readings.appleInstallerError = m_preflight.appleInstallerError();
    readings.checkingAppleInstallers = m_preflight.checkingAppleInstallers();
    readings.fetchingAppleInstaller = m_preflight.fetchingAppleInstaller();
    readings.scanningLocal = m_preflight.scanning();
    readings.creationUnavailable = m_preflight.installerUSBUnavailable();
    return readings;
}

InstallerUSBSheetReadings InstallerUSBScreen::sheetReadings(const InstallerUSBGuide &guide) const
{
    InstallerUSBSheetReadings readings;
    readings.guide = guide;
    readings.verifyingRecoveryUSB = m_preflight.verifyingRecoveryUSB();
    readings.recoveryUSB = m_preflight.recoveryUSB();
    readings.savedPackage = m_hooks.savedDownload && m_hooks.savedDownload(guide.config.offer).has_value();
    const std::optional<PatcherStatus> &patcher = m_preflight.patcher();
    readings.oclpInstalled = patcher && (patcher->installedVersion || patcher->appVersion);
    readings.isDownloading = m_preflight.isDownloading();
    readings.download = m_preflight.download();
    readings.downloadVersion = m_preflight.downloadVersion();
    readings.installerLogText = m_preflight.installerLogText();
    readings.savingKit = m_preflight.savingKit();
    readings.usbDestinations = m_preflight.usbDestinations();
    return readings;
}

InstallerUSBSheetActions InstallerUSBScreen::sheetActions()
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
    actions.openPatcher = [&preflight] { preflight.openInstalledPatcher(); };
    actions.getPatcher = [this] {
        const std::optional<InstallerUSBGuide> &guide = m_preflight.installerUSBGuide();
        if (!guide)
            return;
        if (const std::optional<PatcherDownloadOffer> offer = guide->config.offer) {
            if (m_hooks.startDownload)
                m_hooks.startDownload(*offer);
            return;
        }
        // Without a reviewed package the installation area's patcher section says where to get one.
        m_preflight.cancelInstallerUSB();
        m_model.navigation().setPreparationArea(PreparationArea::Installation);
        m_model.navigation().requestPreparationJump(QStringLiteral("patcher"));
        m_model.setSection(AppSection::Preparation);
    };
    actions.openRecovery = [this] {
        const std::optional<InstallerUSBGuide> &guide = m_preflight.installerUSBGuide();
        m_preflight.finishInstallerUSB(guide ? guide->config.offer : std::nullopt);
        m_model.navigation().setPreparationArea(PreparationArea::Recovery);
        m_model.setSection(AppSection::Preparation);
    };
    actions.openTerminal = [&preflight] { preflight.openInstallerTerminal(); };
    actions.copyDiagnostics = [this] { m_model.copyDiagnostics(); };
    return actions;
}

InstallerUSBScreen::Snapshot InstallerUSBScreen::snapshot() const
{
    Snapshot next;
    next.workspace = workspaceReadings();
    if (const std::optional<InstallerUSBGuide> &guide = m_preflight.installerUSBGuide())
        next.sheet = sheetReadings(*guide);
    return next;
}

void InstallerUSBScreen::draw(const Snapshot &snapshot)
{
    m_workspace->setReadings(snapshot.workspace);
    updateSheet(snapshot.sheet);
}

void InstallerUSBScreen::updateSheet(const std::optional<InstallerUSBSheetReadings> &readings)
{
    if (!readings) {
        if (m_sheet) {
            m_sheet->dismiss();
            m_sheet->deleteLater();
            m_sheet = nullptr;
        }
        return;
    }
    if (m_sheet) {
        m_sheet->setReadings(*readings);
        return;
    }
    // The sheet belongs to the page's window: none before the page is on screen.
    if (!isVisible())
        return;
    m_sheet = new InstallerUSBSheet(*readings, sheetActions(), this);
    m_sheet->open();
}

} // namespace corbelan
