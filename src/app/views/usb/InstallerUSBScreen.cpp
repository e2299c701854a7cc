/*
 * Shows the installer USB page and keeps it in step with the app and preflight models. A change
 * signalled by either model makes the binding take a new set of readings, which draw passes to the
 * workspace. Presses travel the other way, through action lambdas and hooks into the models.
 * installerUSBConfig turns the current plan into what a run needs, with callbacks that read the
 * plan again later, and sheetRoutes says where the sheet's exits lead. Showing the page starts the
 * checks that have no result yet.
 */
#include "views/usb/InstallerUSBScreen.h"

#include "design/Backdrop.h"
#include "design/ExternalLink.h"
#include "design/ThemePalette.h"
#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/ScreenBinding.h"
#include "views/common/TargetPicker.h"
#include "views/common/TargetTitle.h"
#include "views/usb/ConnectedUSBBinding.h"
#include "views/usb/InstallerUSBSheet.h"
#include "views/usb/InstallerUSBSheetPresenter.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corbelan {

// Keeps references to both models, so they must outlive the screen. The order of the body matters:
// the embedded widgets exist before the workspace that takes them, the workspace before the first
// redraw, and the sheet presenter comes last.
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
    // Uses m_hooks because the parameter was already moved from in the initialiser list; the rest
    // of the body must do the same.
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
    // This hook makes a widget and may be unset; the workspace then gets no progress widget from
    // here.
    if (m_hooks.appleInstallerProgress)
        embedded.appleInstallerProgress = m_hooks.appleInstallerProgress();
    m_workspace = new InstallerUSBWorkspace(workspaceReadings(), std::move(actions), embedded);

    auto *canvas = new Backdrop;
    auto *canvasLayout = new QVBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->addWidget(new PaneColumn(m_workspace, PaneColumn::Top::Standard, canvas));
    // The stretch takes up spare height, so a short page stays at the top.
    canvasLayout->addStretch(1);
    m_scroll->replaceContent(canvas, false);
    followThemePalette(m_scroll, Theme::Color::canvas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // Every family the page and the sheet read, and only here.
    m_binding->follow(model, &AppModel::assessmentStateChanged)
        .follow(preflight, &PreflightModel::readingsChanged)
        .follow(preflight, &PreflightModel::connectedUSBChanged)
        .follow(preflight, &PreflightModel::kitJobsChanged)
        .follow(preflight, &PreflightModel::patcherDownloadChanged)
        .follow(preflight, &PreflightModel::appleInstallerStateChanged);
    // The first function only reads the models and the second only writes to the workspace.
    // Keeping them apart means everything the page shows has to pass through Readings.
    m_binding->draw<InstallerUSBWorkspace::Readings>(
        [this] { return snapshot(); }, [this](const InstallerUSBWorkspace::Readings &next) { draw(next); });
    // Needs the two functions registered above and a finished m_workspace, because draw uses it
    // without a test.
    m_binding->redraw();
    m_sheet = new InstallerUSBSheetPresenter(model, preflight, this, sheetRoutes());
}

// m_sheet is set by the last statement of the constructor, so nothing that runs earlier may call
// this.
InstallerUSBSheet *InstallerUSBScreen::sheet() const
{
    return m_sheet->sheet();
}

// Built anew for each call and not kept, so it reflects the plan at that moment.
InstallerUSBConfig InstallerUSBScreen::config() const
{
    return installerUSBConfig(m_model, m_hooks);
}

// Binds the hooks to the two models through QPointers, so a hook may outlive its model: a query
// then returns nullopt and a command does nothing. appleInstallerProgress isn't set here, and the
// constructor of the screen allows for that.
UsbScreenHooks modelHooks(AppModel &model, PreflightModel &preflight)
{
    const QPointer<AppModel> app(&model);
    const QPointer<PreflightModel> controller(&preflight);
    UsbScreenHooks hooks;
    hooks.savedPackageFor = [controller](const std::optional<PatcherDownloadOffer> &offer) {
        return controller ? controller->savedPackageFor(offer) : std::nullopt;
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

// The plain fields are a snapshot of the plan at the time of the call, while the callbacks look at
// the model when they run. They hold a bare pointer to it, so the model must outlive the config.
// Without an assessment the target name is empty, both plan flags are false and there is no model
// id.
InstallerUSBConfig installerUSBConfig(AppModel &model, const UsbScreenHooks &hooks)
{
    const std::optional<CompatibilityAssessment> &assessment = model.assessment();
    const std::optional<PatcherDownloadOffer> offer = planPatcherOffer(model);
    InstallerUSBConfig made;
    made.targetName = assessment ? assessment->targetName : QString();
    made.targetChosen = assessment && assessment->targetMajor;
    made.needsOpenCore = assessment && assessment->requiresOpenCore();
    made.modelId = assessment ? assessment->modelId : std::nullopt;
    // The hook is tested first because calling an empty std::function throws; an unset hook counts
    // as no saved package.
    made.patcherAvailable = hooks.savedPackageFor && hooks.savedPackageFor(offer).has_value();
    made.offer = offer;
    made.host = QStringLiteral("this Mac");
    // The request reads the plan when the controller asks, after the USB was written.
    made.kitRequest = [app = &model, hooks = hooks](const RecoveryToolsVolumeSelection &selection,
                                                    const RecoveryUSBSummary &summary,
                                                    bool includePatcher) -> std::optional<PendingKitCopy> {
        // Worked out again instead of taking made.offer, because the plan may have changed while
        // the USB was being written.
        const std::optional<PatcherDownloadOffer> currentOffer = planPatcherOffer(*app);
        // When the patcher isn't wanted, no package is looked up and the context is asked for
        // without one.
        const std::optional<PatcherDownloadRecord> saved =
            includePatcher && hooks.savedPackageFor ? hooks.savedPackageFor(currentOffer) : std::nullopt;
        const std::optional<OfflineKit::Context> context =
            hooks.recoveryKitContext ? hooks.recoveryKitContext(currentOffer, saved) : std::nullopt;
        // Without a context there is nothing to copy, and the caller has to accept an empty
        // answer.
        if (!context)
            return std::nullopt;
        // The controller works out the space the kit needs once the copy is asked for.
        const bool fresh = summary.kit.folder().has_value();
        const std::optional<CompatibilityAssessment> &plan = app->assessment();
        return PendingKitCopy(selection, selection.volumeName, summary, *context, fresh, QStringLiteral("this Mac"),
                              plan ? targetTitle(*plan) : QString(), std::nullopt);
    };
    // Set only while a planner exists, because the result view takes an unset callback as a sign
    // to offer no phone actions. Each callback asks for the planner again at the press, as it may
    // be gone by then.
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
    // The result view prefers this planner and falls back on the two callbacks above when it is
    // null.
    made.phonePlanner = model.planner();
    return made;
}

void InstallerUSBScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They start no checks; only a show made by the app does.
    if (event->spontaneous())
        return;
    // A scan is started only when there is no storage reading yet, so coming back to the page
    // doesn't repeat it.
    if (!m_preflight.storage())
        m_preflight.refresh();
    if (m_hooks.ensureAppleInstallers)
        m_hooks.ensureAppleInstallers();
    // Needs both tests: the first spares a finished check, the second keeps a check that is still
    // running from being started twice.
    if (!m_preflight.recoveryUSB() && !m_preflight.verifyingRecoveryUSB())
        m_preflight.verifyRecoveryUSB(planPatcherOffer(m_model));
}

// Gathers everything the page shows into one value, for the constructor and for each later
// snapshot. A reading added here also needs its signal among those followed in the constructor, or
// the page won't notice when it changes.
InstallerUSBWorkspace::Readings InstallerUSBScreen::workspaceReadings() const
{
    InstallerUSBWorkspace::Readings readings;
    const std::optional<CompatibilityAssessment> &assessment = m_model.assessment();
    // Without an assessment both fields keep their defaults, while target is read from the model
    // either way.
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

InstallerUSBWorkspace::Readings InstallerUSBScreen::snapshot() const
{
    return workspaceReadings();
}

void InstallerUSBScreen::draw(const InstallerUSBWorkspace::Readings &readings)
{
    m_workspace->setReadings(readings);
}

// The three routes are matched by position. They all take and return nothing, so swapping two of
// them could compile and still send the user to the wrong place.
InstallerUSBSheetRoutes InstallerUSBScreen::sheetRoutes()
{
    return {[this] { m_preflight.openInstalledPatcher(); },
            [this] {
                const std::optional<InstallerUSBGuide> &guide = m_preflight.installerUSBGuide();
                if (!guide)
                    return;
                // Copies the offer out of the guide, so starting the download can't pull it away
                // even if the guide changes. This branch returns without cancelling the run.
                if (const std::optional<PatcherDownloadOffer> offer = guide->config.offer) {
                    m_preflight.startDownload(*offer);
                    return;
                }
                // Without a reviewed package the installation area's patcher section says where
                // to get one.
                m_preflight.cancelInstallerUSB();
                // The area and the jump are set before the section, so the destination is already
                // in place when the section changes.
                m_model.navigation().setPreparationArea(PreparationArea::Installation);
                m_model.navigation().requestPreparationJump(QStringLiteral("patcher"));
                m_model.setSection(AppSection::Preparation);
            },
            [this] {
                const std::optional<InstallerUSBGuide> &guide = m_preflight.installerUSBGuide();
                // The conditional makes a copy of the offer, so the argument stays valid even if
                // finishing the run clears the guide it came from. With no guide the run is
                // finished without an offer.
                m_preflight.finishInstallerUSB(guide ? guide->config.offer : std::nullopt);
                m_model.navigation().setPreparationArea(PreparationArea::Recovery);
                m_model.setSection(AppSection::Preparation);
            }};
}

} // namespace corbelan
