#include "shell/PreparationComposition.h"

#include "compat/advice/VerdictPresentation.h"
#include "design/ExternalLink.h"
#include "models/AppModel.h"
#include "models/NavigationState.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"
#include "views/common/ScreenBinding.h"
#include "views/common/SharePlanButton.h"
#include "views/common/TargetTitle.h"
#include "views/downloads/AppleInstallerProgressView.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/preparation/AfterInstall.h"
#include "views/preparation/CompactActionBar.h"
#include "views/preparation/HandoffSheet.h"
#include "views/preparation/InstallationWorkspace.h"
#include "views/preparation/InstallerReadiness.h"
#include "views/preparation/OpenCoreGuidance.h"
#include "views/preparation/PreparationPane.h"
#include "views/preparation/RecoveryArea.h"
#include "views/preparation/RecoveryKitStatus.h"
#include "views/usb/InstallerUSBScreen.h"

#include <QDialog>
#include <QPointer>

namespace corbelan {

namespace {

std::optional<PreparationInputs> readInputs(AppModel &model)
{
    PlannerModel *planner = model.planner();
    if (!planner)
        return std::nullopt;
    PreparationInputs in;
    // Without the controller (a stand-in runs in its place) the plan shows without readings.
    if (PreflightModel *preflight = model.preflightModel()) {
        in = PreparationInputs::from(
            *planner, *preflight, model.manual(),
            [preflight](const PatcherDownloadOffer &offer) { return preflight->savedDownload(offer); });
    } else {
        in.assessment = planner->assessment();
        in.document = planner->document();
        in.manual = model.manual();
        in.installationReviewedFor = planner->installationReviewedFor();
        in.handoffReviewedFor = planner->handoffReviewedFor();
        in.offlineReviewedFor = planner->offlineReviewedFor();
    }
    if (model.profile()) {
        in.osVersion = model.profile()->osVersion;
        in.osBuild = model.profile()->osBuild;
    }
    in.guideKey = model.installationGuideKey();
    in.verdictLabel = presentation(in.assessment).label;
    return in;
}

// Stores one review key in the current planner.
std::function<void(const std::optional<QString> &)> reviewSetter(
    AppModel &model, void (PlannerModel::*set)(const std::optional<QString> &))
{
    return [&model, set](const std::optional<QString> &key) {
        if (PlannerModel *planner = model.planner())
            (planner->*set)(key);
    };
}

// The installer-USB inputs of the installation area, as the pane reads the plan now, with the
// plan's phone actions; the Installer USB page builds its own.
InstallerUSBConfig installationUSBConfig(AppModel &model, PreflightModel &preflight)
{
    const std::optional<PreparationInputs> in = readInputs(model);
    if (!in)
        return {};
    const UsbScreenHooks hooks = modelHooks(model, preflight);
    const InstallerReadiness::InstallerUSBInputs inputs = InstallerReadiness::installerUSBInputs(
        InstallationScene{PreparationState(*in), {}}, hooks.recoveryKitContext, hooks.savedDownload);
    const QPointer<AppModel> app(&model);
    return InstallerUSBConfig{
        .targetName = inputs.targetName,
        .needsOpenCore = inputs.needsOpenCore,
        .modelId = inputs.modelId,
        .patcherAvailable = inputs.patcherAvailable,
        .offer = inputs.offer,
        .host = inputs.host,
        .kitRequest = inputs.kitRequest,
        .savePlanToPhone =
            [app] {
                if (PlannerModel *planner = app ? app->planner() : nullptr)
                    planner->sharePlan();
            },
        .savePlanHTML =
            [app] {
                if (PlannerModel *planner = app ? app->planner() : nullptr)
                    planner->exportPlan();
            },
        .phonePlanner = model.planner(),
    };
}

// What the pane's controls call of the preparation controller.
void addControllerCalls(PreparationPaneModel &pane, AppModel &model, PreflightModel &preflight)
{
    PaneActions &actions = pane.actions;
    pane.rows.backUpNow = [&preflight] { preflight.backUpNow(); };
    pane.rows.openTimeMachineSettings = [&preflight] { preflight.openTimeMachineSettings(); };
    pane.rows.verifyRecoveryUSB = [&preflight](const std::optional<PatcherDownloadOffer> &offer) {
        preflight.verifyRecoveryUSB(offer);
    };
    actions.verifyRecoveryUSB = pane.rows.verifyRecoveryUSB;
    actions.openInstalledPatcher = [&preflight] { preflight.openInstalledPatcher(); };
    actions.openSoftwareUpdate = [&preflight] { preflight.openSoftwareUpdate(); };
    actions.openKitFolder = [&preflight](const QString &folder) { preflight.openKitFolder(folder); };
    pane.ensureAppleInstallers = [&preflight] { preflight.ensureAppleInstallers(); };
    actions.startDownload = [&preflight](const PatcherDownloadOffer &offer) { preflight.startDownload(offer); };
    actions.checkForNewerRelease = [&model, &preflight](const PatcherDownloadOffer &offer) {
        preflight.checkForNewerRelease(offer, model.scenario().reviewedPatcherReleases());
    };
    actions.prepareAppleInstallerUSB = [&model, &preflight](const LocalInstaller &installer) {
        preflight.prepareAppleInstallerUSB(installer, installationUSBConfig(model, preflight));
        // The creation's sheet lives on the Installer USB page.
        model.setSection(AppSection::InstallerUSB);
    };
    actions.installerDownloadProgress = [&preflight](QWidget *parent) -> QWidget * {
        return AppleInstallerProgressView::forModel(preflight, true, parent);
    };
    actions.revealSavedPackage = [&model, &preflight] {
        const std::optional<PreparationInputs> in = readInputs(model);
        if (in && in->savedPackage)
            preflight.reveal(*in->savedPackage);
    };
    actions.openSavedInstaller = [&model, &preflight] {
        const std::optional<PreparationInputs> in = readInputs(model);
        if (!in || !in->savedPackage)
            return;
        if (const std::optional<PatcherDownloadOffer> offer = PreparationState(*in).reviewedOffer())
            preflight.openInstaller(*in->savedPackage, *offer);
    };
}

// The recovery area over the planner and the controller.
QWidget *recoveryArea(AppModel &model, const PreparationInputs &in, PreparationViewState &view,
                      const PaneActions &actions, QWidget *parent)
{
    PlannerModel *planner = model.planner();
    PreflightModel *preflight = model.preflightModel();
    if (!planner || !preflight)
        return PreparationPane::standardParts().recovery(in, view, actions, parent);
    RecoveryArea::Actions recoveryActions = RecoveryArea::modelActions(*planner, *preflight);
    recoveryActions.kit.context = [&model](const std::optional<PatcherDownloadOffer> &offer,
                                           const std::optional<PatcherDownloadRecord> &saved) {
        return model.recoveryKitContext(offer, saved);
    };
    recoveryActions.startDownload = actions.startDownload;
    recoveryActions.sharePlanButton = actions.sharePlanButton;
    recoveryActions.usb.jump = [&model, &view, base = in, changed = actions.viewChanged](const QString &id) {
        PreparationArea area = model.navigation().preparationArea();
        PreparationState(base).jump(id, area, view);
        model.navigation().setPreparationArea(area);
        if (changed)
            changed();
    };
    recoveryActions.usb.showInstallerUSBSection = [&model] { model.setSection(AppSection::InstallerUSB); };
    recoveryActions.usb.panel = [preflight](const ConnectedUSBSection::PanelConfig &config,
                                            const std::function<std::optional<OfflineKit::Context>()> &kitContext,
                                            const std::function<void()> &saveToFolder,
                                            QWidget *panelParent) -> QWidget * {
        return RecoveryUSBPanel::forModel(*preflight, config, kitContext, saveToFolder, panelParent);
    };
    return RecoveryArea::recoveryWorkspace(PreparationState(in), recoveryActions, planner, view, parent);
}

// The sections the installation workspace places; it places them again on each of its own
// redraws, so they hold copies.
InstallationSections installationSections(const PreparationInputs &in, PreparationViewState &view,
                                          const PaneActions &actions)
{
    InstallationSections sections;
    sections.alreadySupportedMac = [in, actions] { return AfterInstall::alreadySupportedMac(in, actions); };
    sections.postInstallRecovery = [in, &view, actions] {
        return AfterInstall::postInstallRecovery(in, view, actions);
    };
    sections.directAppleUpgrade = [in, actions] { return AfterInstall::directAppleUpgrade(in, actions); };
    sections.afterInstallation = [in, &view, actions] { return AfterInstall::afterInstallation(in, view, actions); };
    sections.installationHandoff = [in, &view, actions] {
        return OpenCoreGuidance::installationHandoff(in, view, actions);
    };
    sections.beginnerOpenCore = [in, actions] { return OpenCoreGuidance::beginnerOpenCore(in, actions); };
    sections.offlineRecoveryDetails = [in, &view, actions] {
        return OpenCoreGuidance::offlineRecoveryDetails(in, view, actions);
    };

    return sections;
}

// The installation workspace over the controller.
QWidget *installationArea(AppModel &model, const PreparationInputs &in, PreparationViewState &view,
                          const PaneActions &actions, QWidget *parent)
{
    PreflightModel *preflight = model.preflightModel();
    if (!preflight)
        return PreparationPane::standardParts().installation(in, view, actions, parent);
    const QPointer<PreflightModel> controller(preflight);
    InstallationActions work;
    work.showSection = [&model](AppSection section) { model.setSection(section); };
    work.showArea = [&model](PreparationArea area) { model.navigation().setPreparationArea(area); };
    work.showTroubleshooting = [&model](const QString &topic) { model.showTroubleshooting(topic); };
    work.verifyRecoveryUSB = actions.verifyRecoveryUSB;
    work.prepareAppleInstallerUSB = actions.prepareAppleInstallerUSB;
    // The same request the installer-USB follow-up makes: the plan's kit with its package.
    work.addKitToUSB = [&model, controller, base = in] {
        const std::optional<PreparationState::KitDestination> target = PreparationState(base).kitDestination();
        if (!controller || !target)
            return;
        const InstallerUSBConfig config = installationUSBConfig(model, *controller);
        std::optional<PendingKitCopy> request =
            config.kitRequest ? config.kitRequest(target->destination, target->summary, true) : std::nullopt;
        if (request) {
            // A kit added to an existing installer USB is made for the target, not a model.
            request->planFor = targetTitle(base.assessment);
            controller->requestKitCopy(*request);
        } else
            controller->setKitError(QString::fromUtf8(RecoveryKitStatus::kContextFailed));
    };
    work.sharePlan = [&model] {
        if (PlannerModel *planner = model.planner())
            planner->sharePlan();
    };
    work.startDownload = actions.startDownload;
    work.cancelDownload = [controller] {
        if (controller)
            controller->cancelDownload();
    };
    work.revealPackage = [controller](const PatcherDownloadRecord &record) {
        if (controller)
            controller->reveal(record);
    };
    work.fetchAppleInstaller = [controller](const AppleFullInstaller &installer) {
        if (controller)
            controller->fetchAppleInstaller(installer);
    };
    work.checkAppleInstallers = [controller] {
        if (controller)
            controller->checkAppleInstallers();
    };
    work.openInstalledPatcher = actions.openInstalledPatcher;
    work.setInstallationReviewedFor = actions.setInstallationReviewed;

    InstallationSections sections = installationSections(in, view, actions);
    auto *workspace = new InstallationWorkspace(std::move(work), std::move(sections), parent);
    workspace->setViewState(view);
    workspace->setScene(PreparationState(in));
    QObject::connect(workspace, &InstallationWorkspace::viewStateChanged, workspace,
                     [&view](const PreparationViewState &state) { view = state; });
    return workspace;
}

} // namespace

std::optional<PatcherDownloadOffer> reviewedPatcherOffer(AppModel &model)
{
    const std::optional<PreparationInputs> in = readInputs(model);
    return in ? PreparationState(*in).reviewedOffer() : std::nullopt;
}

PreparationPaneModel paneModel(AppModel &model)
{
    PreparationPaneModel pane;
    pane.inputs = [&model] { return readInputs(model); };
    pane.plannerError = [&model] { return model.plannerError(); };
    pane.area = [&model] { return model.navigation().preparationArea(); };
    pane.setArea = [&model](PreparationArea area) { model.navigation().setPreparationArea(area); };
    pane.takeJump = [&model] { return model.navigation().takePreparationJump(); };
    pane.refreshPreparation = [&model](bool force) { model.refreshPreparation(force); };
    pane.refresh = [&model] { model.refresh(); };
    pane.reviewSavedConfirmations = [&model] {
        if (PlannerModel *planner = model.planner())
            planner->reviewSavedConfirmations();
    };
    pane.save = [&model] {
        if (PlannerModel *planner = model.planner())
            planner->save();
    };
    PreflightModel *preflight = model.preflightModel();
    pane.refreshHostTools = [preflight] {
        if (preflight)
            preflight->refresh();
    };
    pane.dismissKitCopy = [preflight] {
        if (preflight)
            preflight->dismissPendingKitCopy();
    };

    pane.rows.setCheck = [&model](const QString &taskId, bool checked) {
        if (PlannerModel *planner = model.planner())
            planner->setCheck(taskId, checked);
    };
    pane.rows.reviewEvidence = [&model] { model.setSection(AppSection::Evidence); };
    PaneActions &actions = pane.actions;
    actions.showEvidence = pane.rows.reviewEvidence;
    actions.openLink = [](const QString &address) { ExternalLink::open(address); };
    actions.setHandoffReviewed = reviewSetter(model, &PlannerModel::setHandoffReviewedFor);
    actions.setOfflineReviewed = reviewSetter(model, &PlannerModel::setOfflineReviewedFor);
    actions.setInstallationReviewed = reviewSetter(model, &PlannerModel::setInstallationReviewedFor);
    actions.sharePlanButton = [&model](QWidget *parent) -> QWidget * {
        auto *button = new SharePlanButton(model.planner());
        button->followPlanner([&model] { return model.planner(); });
        button->setParent(parent);
        return button;
    };
    if (preflight)
        addControllerCalls(pane, model, *preflight);

    pane.follow = [&model, preflight](ScreenBinding &binding) {
        binding.follow(&model, &AppModel::macChanged)
            .follow(&model, &AppModel::assessmentStateChanged)
            .follow(&model, &AppModel::planChanged)
            .follow(&model.navigation(), &NavigationState::preparationAreaChanged);
        if (!preflight)
            return;
        binding.follow(preflight, &PreflightModel::readingsChanged)
            .follow(preflight, &PreflightModel::connectedUSBChanged)
            .follow(preflight, &PreflightModel::kitJobsChanged)
            .follow(preflight, &PreflightModel::patcherDownloadChanged)
            .follow(preflight, &PreflightModel::appleInstallerStateChanged);
    };
    return pane;
}

PreparationPaneParts programParts(AppModel &model)
{
    PreparationPaneParts parts = PreparationPane::standardParts();
    parts.recovery = [&model](const PreparationInputs &in, PreparationViewState &view, const PaneActions &actions,
                              QWidget *parent) { return recoveryArea(model, in, view, actions, parent); };
    parts.installation = [&model](const PreparationInputs &in, PreparationViewState &view, const PaneActions &actions,
                                  QWidget *parent) { return installationArea(model, in, view, actions, parent); };
    parts.installGuideSheet = [&model](const PreparationInputs &in, QWidget *parent) -> QDialog * {
        return new InstallationHandoffSheet(
            handoffInputs(in), [&model](const QString &topic) { model.showTroubleshooting(topic); }, model.planner(),
            parent);
    };
    parts.compactBar = [](const PreparationInputs &in, PreparationViewState &view, const PaneActions &actions,
                          QWidget *parent) {
        const auto raise = [&view, changed = actions.viewChanged](bool PreparationViewState::*flag) {
            return [&view, changed, flag] {
                view.*flag = true;
                if (changed)
                    changed();
            };
        };
        return new CompactInstallationAction(in, raise(&PreparationViewState::showingInstallGuide),
                                             raise(&PreparationViewState::showingOpenCoreSteps), parent);
    };
    return parts;
}

UsbScreenHooks programUSBHooks(AppModel &model, PreflightModel &preflight)
{
    UsbScreenHooks hooks = modelHooks(model, preflight);
    hooks.appleInstallerProgress = [&preflight]() -> QWidget * {
        // The page lists Apple's installers itself and shows the list's error beside them.
        return AppleInstallerProgressView::forModel(preflight, false);
    };
    return hooks;
}

} // namespace corbelan
