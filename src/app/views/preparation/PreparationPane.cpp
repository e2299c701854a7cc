#include "views/preparation/PreparationPane.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/plan/InstallationGuide.h"
#include "design/Callout.h"
#include "design/DisclosureButton.h"
#include "design/ExternalLink.h"
#include "design/LinkButton.h"
#include "design/NativeButton.h"
#include "design/SectionHeading.h"
#include "design/StatusGlyph.h"
#include "design/SurfacePanel.h"
#include "design/Theme.h"
#include "design/ThemedLabel.h"
#include "models/AppModel.h"
#include "models/PreflightModel.h"
#include "views/common/PaneHeader.h"
#include "views/common/PaneLayout.h"
#include "views/common/PaneScrollArea.h"
#include "views/common/SharePlanButton.h"
#include "views/downloads/RecoveryUSBPanel.h"
#include "views/evidence/EvidenceWording.h"
#include "views/preparation/AfterInstall.h"
#include "views/preparation/CompactActionBar.h"
#include "views/preparation/HandoffSheet.h"
#include "views/preparation/InstallationWorkspace.h"
#include "views/preparation/OpenCoreGuidance.h"
#include "views/preparation/PaneActions.h"
#include "views/preparation/PreparationAreaText.h"
#include "views/preparation/RecoveryArea.h"
#include "views/preparation/RecoveryKitStatus.h"
#include "views/usb/InstallerUSBScreen.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace corbelan {

namespace {

constexpr std::array kAreas{PreparationArea::Backup, PreparationArea::Storage, PreparationArea::Recovery,
                            PreparationArea::Apps, PreparationArea::Installation};
constexpr int kRailSpacing = 4;
constexpr int kHeaderGap = 8;
constexpr int kSaveGlyphSize = 13;

using Route = PreparationState::Route;

// A widget that places `content` inside padding on all sides.
QWidget *padded(QWidget *content, int padding, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    stacked(frame, 0, QMargins(padding, padding, padding, padding))->addWidget(content);
    return frame;
}

QWidget *fallbackRecovery(const PaneInputs &in, PaneView &view, const PaneActions &actions, QWidget *parent)
{
    return OpenCoreGuidance::offlineRecoveryDetails(in, view, actions, parent);
}

// The installation area's sections placed by route: the on-target sections, the direct Apple
// upgrade while no matching installer USB was found, else the hand-off and the notes for after.
QWidget *fallbackInstallation(const PaneInputs &in, PaneView &view, const PaneActions &actions, QWidget *parent)
{
    const PreparationState state(in.base);
    auto *area = new QWidget(parent);
    auto *layout = stacked(area, Theme::Space::l);
    switch (state.route()) {
    case Route::OfficialOnTarget:
        layout->addWidget(AfterInstall::alreadySupportedMac(in, actions, area));
        return area;
    case Route::OpenCoreOnTarget:
        layout->addWidget(AfterInstall::postInstallRecovery(in, view, actions, area));
        layout->addWidget(PaneControls::reviewButton(in, actions, area), 0, Qt::AlignLeft);
        return area;
    case Route::Unconfirmed:
        layout->addWidget(new SectionHeading(
            QStringLiteral("Confirm your installation route"),
            QStringLiteral("Review compatibility before preparing an installer for this destination."), area));
        layout->addWidget(new LinkButton(QStringLiteral("Review Compatibility"), LinkButton::Kind::Command,
                                         QStringLiteral("issues-evidence"), actions.showEvidence, area),
                          0, Qt::AlignLeft);
        return area;
    case Route::Official:
        if (!state.usbProgress().installerFound && !view.usbAlternativeExpanded) {
            layout->addWidget(AfterInstall::directAppleUpgrade(in, actions, area));
            auto *alternative = new DisclosureButton(QStringLiteral("Use an installer USB instead"), false,
                                                     QStringLiteral("installation-usb-alternative"), area);
            QObject::connect(alternative, &DisclosureButton::toggled, alternative,
                             [&view, changed = actions.viewChanged](bool expanded) {
                                 view.usbAlternativeExpanded = expanded;
                                 if (changed)
                                     changed();
                             });
            layout->addWidget(alternative, 0, Qt::AlignLeft);
            return area;
        }
        break;
    default:
        break;
    }
    layout->addWidget(OpenCoreGuidance::installationHandoff(in, view, actions, area));
    if (const std::optional<RecoveryUSBSummary> followed = state.followedUSB())
        layout->addWidget(makeFactColumn(PaneControls::usbFindingLines(*followed), area));
    auto *buttons = rowLayout(Theme::Space::s);
    buttons->addWidget(PaneControls::chooseUSBButton(in, actions, area));
    buttons->addWidget(PaneControls::reviewButton(in, actions, area));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (state.needsOpenCore())
        layout->addWidget(OpenCoreGuidance::offlineRecoveryDetails(in, view, actions, area));
    layout->addWidget(AfterInstall::afterInstallation(in, view, actions, area));
    return area;
}

// The installation route's steps, until the hand-off sheet takes their place.
QWidget *fallbackGuide(const PaneInputs &in, PaneView &, const PaneActions &, QWidget *parent)
{
    const InstallationGuide::Route &route = InstallationGuide::shared().route(in.guideKey);
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("installation-guide"));
    auto *layout = stacked(sheet, Theme::Space::s);
    layout->addWidget(headingLabel(route.title, Theme::Font::section(), sheet));
    int number = 0;
    for (const InstallationGuide::Step &step : route.steps) {
        ++number;
        layout->addWidget(textLabel(QString::number(number) + QStringLiteral(". ") + step.title, Theme::Font::label(),
                                    Theme::Color::text, sheet));
        layout->addWidget(textLabel(step.detail, Theme::Font::supporting(), Theme::Color::secondaryText, sheet));
    }
    return sheet;
}

std::optional<PaneInputs> readInputs(AppModel &model)
{
    PlannerModel *planner = model.planner();
    if (!planner)
        return std::nullopt;
    PaneInputs in;
    // Without the controller (a stand-in runs in its place) the plan shows without readings.
    if (PreflightModel *preflight = model.preflightModel()) {
        in.base = PreparationInputs::from(
            *planner, *preflight, model.manual(),
            [preflight](const PatcherDownloadOffer &offer) { return preflight->savedDownload(offer); });
        in.base.usbDestinations = preflight->usbDestinations();
        in.patcher = preflight->patcher();
        in.releaseCheck = preflight->releaseCheck();
        in.newerReleasePage = preflight->newerReleasePage();
        in.checkingReleases = preflight->checkingReleases();
        in.isDownloading = preflight->isDownloading();
        in.fetchingAppleInstaller = preflight->fetchingAppleInstaller();
        in.scanning = preflight->scanning();
        in.kitFolder = preflight->kitFolder();
        in.kitCopyPending = preflight->pendingKitCopy().has_value();
        in.installerUSBOpen = preflight->installerUSBGuide().has_value();
    } else {
        in.base.assessment = planner->assessment();
        in.base.document = planner->document();
        in.base.manual = model.manual();
    }
    in.base.installationReviewedFor = planner->installationReviewedFor();
    in.base.handoffReviewedFor = planner->handoffReviewedFor();
    in.base.offlineReviewedFor = planner->offlineReviewedFor();
    in.offlineReviewedFor = planner->offlineReviewedFor();
    if (model.profile()) {
        in.osVersion = model.profile()->osVersion;
        in.osBuild = model.profile()->osBuild;
    }

    const CompatibilityAssessment &assessment = in.base.assessment;
    in.guideKey = model.installationGuideKey();
    in.verdictLabel = presentation(assessment).label;
    in.plannerNotice = planner->notice();
    in.plannerError = planner->error();
    in.saveIdle = planner->saveState() == PlannerModel::SaveState::Idle;
    in.saved = planner->saveState() == PlannerModel::SaveState::Saved;
    in.saveStatus = planner->saveStatus();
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

} // namespace

PreparationPaneModel paneModel(AppModel &model)
{
    PreparationPaneModel pane;
    pane.inputs = [&model] { return readInputs(model); };
    pane.plannerError = [&model] { return model.plannerError(); };
    pane.area = [&model] { return model.navigation().preparationArea(); };
    pane.setArea = [&model](PreparationArea area) { model.navigation().setPreparationArea(area); };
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
        button->setParent(parent);
        return button;
    };
    if (preflight) {
        pane.rows.backUpNow = [preflight] { preflight->backUpNow(); };
        pane.rows.openTimeMachineSettings = [preflight] { preflight->openTimeMachineSettings(); };
        pane.rows.verifyRecoveryUSB = [preflight](const std::optional<PatcherDownloadOffer> &offer) {
            preflight->verifyRecoveryUSB(offer);
        };
        actions.verifyRecoveryUSB = pane.rows.verifyRecoveryUSB;
        actions.openInstalledPatcher = [preflight] { preflight->openInstalledPatcher(); };
        actions.openSoftwareUpdate = [preflight] { preflight->openSoftwareUpdate(); };
        actions.openKitFolder = [preflight](const QString &folder) { preflight->openKitFolder(folder); };
        pane.ensureAppleInstallers = [preflight] { preflight->ensureAppleInstallers(); };
        actions.startDownload = [preflight](const PatcherDownloadOffer &offer) { preflight->startDownload(offer); };
        actions.checkForNewerRelease = [&model, preflight](const PatcherDownloadOffer &offer) {
            preflight->checkForNewerRelease(offer, model.scenario().reviewedPatcherReleases());
        };
        actions.prepareAppleInstallerUSB = [&model, preflight](const LocalInstaller &installer) {
            preflight->prepareAppleInstallerUSB(installer, installerUSBConfig(model, modelHooks(model, *preflight)));
            // The creation's sheet lives on the Installer USB page.
            model.setSection(AppSection::InstallerUSB);
        };
        actions.revealSavedPackage = [&model, preflight] {
            const std::optional<PaneInputs> in = readInputs(model);
            if (in && in->base.savedPackage)
                preflight->reveal(*in->base.savedPackage);
        };
        actions.openSavedInstaller = [&model, preflight] {
            const std::optional<PaneInputs> in = readInputs(model);
            if (!in || !in->base.savedPackage)
                return;
            if (const std::optional<PatcherDownloadOffer> offer = PreparationState(in->base).reviewedOffer())
                preflight->openInstaller(*in->base.savedPackage, *offer);
        };
    }

    pane.observe = [&model, preflight](QObject *context, std::function<void()> changed,
                                       std::function<void(PreparationArea)> areaChanged) {
        QObject::connect(&model, &AppModel::planChanged, context, changed);
        QObject::connect(&model, &AppModel::assessmentStateChanged, context, changed);
        QObject::connect(&model, &AppModel::macChanged, context, changed);
        QObject::connect(&model.navigation(), &NavigationState::preparationAreaChanged, context, areaChanged);
        if (!preflight)
            return;
        const auto any = [&](auto signal) { QObject::connect(preflight, signal, context, changed); };
        any(&PreflightModel::recoveryUSBChanged);
        any(&PreflightModel::kitOperationChanged);
        any(&PreflightModel::pendingKitCopyChanged);
        any(&PreflightModel::timeMachineChanged);
        any(&PreflightModel::storageChanged);
        any(&PreflightModel::verifyingRecoveryUSBChanged);
        any(&PreflightModel::installersChanged);
        any(&PreflightModel::patcherChanged);
        any(&PreflightModel::scanningChanged);
        any(&PreflightModel::startingBackupChanged);
        any(&PreflightModel::backupMessageChanged);
        any(&PreflightModel::downloadChanged);
        any(&PreflightModel::appleInstallersChanged);
        any(&PreflightModel::fetchingAppleInstallerChanged);
        any(&PreflightModel::releaseCheckChanged);
        any(&PreflightModel::newerReleasePageChanged);
        any(&PreflightModel::checkingReleasesChanged);
        any(&PreflightModel::savedLocalKitChanged);
        any(&PreflightModel::installerUSBGuideChanged);
        any(&PreflightModel::installerCreationRevisionChanged);
        any(&PreflightModel::kitErrorChanged);
        any(&PreflightModel::registryRevisionChanged);
    };
    return pane;
}

PreparationPaneParts programParts(AppModel &model)
{
    PreparationPaneParts parts = PreparationPane::standardParts();
    parts.recovery = [&model](const PaneInputs &in, PaneView &view, const PaneActions &actions,
                              QWidget *parent) -> QWidget * {
        PlannerModel *planner = model.planner();
        PreflightModel *preflight = model.preflightModel();
        if (!planner || !preflight)
            return fallbackRecovery(in, view, actions, parent);
        RecoveryArea::Actions recoveryActions = RecoveryArea::modelActions(*planner, *preflight);
        recoveryActions.kit.context = [&model](const std::optional<PatcherDownloadOffer> &offer,
                                               const std::optional<PatcherDownloadRecord> &saved) {
            return model.recoveryKitContext(offer, saved);
        };
        recoveryActions.startDownload = actions.startDownload;
        recoveryActions.usb.jump = [&model, &view, base = in.base, changed = actions.viewChanged](const QString &id) {
            PreparationArea area = model.navigation().preparationArea();
            PreparationState(base).jump(id, area, view.jump);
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
        return RecoveryArea::recoveryWorkspace(PreparationState(in.base), recoveryActions, planner, view.jump, parent);
    };
    parts.installation = [&model](const PaneInputs &in, PaneView &view, const PaneActions &actions,
                                  QWidget *parent) -> QWidget * {
        PreflightModel *preflight = model.preflightModel();
        if (!preflight)
            return fallbackInstallation(in, view, actions, parent);
        const QPointer<PreflightModel> controller(preflight);
        InstallationActions work;
        work.showSection = [&model](AppSection section) { model.setSection(section); };
        work.showArea = [&model](PreparationArea area) { model.navigation().setPreparationArea(area); };
        work.showTroubleshooting = [&model](const QString &topic) { model.showTroubleshooting(topic); };
        work.verifyRecoveryUSB = actions.verifyRecoveryUSB;
        work.prepareAppleInstallerUSB = actions.prepareAppleInstallerUSB;
        // The same request the installer-USB follow-up makes: the plan's kit with its package.
        work.addKitToUSB = [&model, controller, base = in.base] {
            const std::optional<PreparationState::KitDestination> target = PreparationState(base).kitDestination();
            if (!controller || !target)
                return;
            const InstallerUSBConfig config = installerUSBConfig(model, modelHooks(model, *controller));
            if (const std::optional<PendingKitCopy> request =
                    config.kitRequest(target->destination, target->summary, true))
                controller->requestKitCopy(*request);
            else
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

        // The workspace places these again on each of its own redraws, so they hold copies.
        InstallationSections sections;
        sections.alreadySupportedMac = [in, actions] { return AfterInstall::alreadySupportedMac(in, actions); };
        sections.postInstallRecovery = [in, &view, actions] {
            return AfterInstall::postInstallRecovery(in, view, actions);
        };
        sections.directAppleUpgrade = [in, actions] { return AfterInstall::directAppleUpgrade(in, actions); };
        sections.afterInstallation = [in, &view, actions] {
            return AfterInstall::afterInstallation(in, view, actions);
        };
        sections.installationHandoff = [in, &view, actions] {
            return OpenCoreGuidance::installationHandoff(in, view, actions);
        };
        sections.beginnerOpenCore = [in, actions] { return OpenCoreGuidance::beginnerOpenCore(in, actions); };
        sections.offlineRecoveryDetails = [in, &view, actions] {
            return OpenCoreGuidance::offlineRecoveryDetails(in, view, actions);
        };

        auto *workspace = new InstallationWorkspace(std::move(work), std::move(sections), parent);
        workspace->setViewState(view.installation);
        workspace->setScene(PreparationState(in.base), InstallationInputs::from(*preflight, in.base.savedPackage));
        QObject::connect(workspace, &InstallationWorkspace::viewStateChanged, workspace,
                         [&view](const InstallationViewState &state) { view.installation = state; });
        return workspace;
    };
    parts.installGuideSheet = [&model](const PaneInputs &in, QWidget *parent) -> QDialog * {
        HandoffInputs handoff;
        handoff.useGuide(InstallationGuide::shared(), in.guideKey);
        handoff.manual = in.base.manual;
        handoff.needsOpenCore = in.base.assessment.requiresOpenCore();
        handoff.assessment = in.base.assessment;
        handoff.recoveryUSB = in.base.recoveryUSB;
        return new InstallationHandoffSheet(
            std::move(handoff), [&model](const QString &topic) { model.showTroubleshooting(topic); }, model.planner(),
            parent);
    };
    parts.compactBar = [](const PaneInputs &in, PaneView &view, const PaneActions &actions, QWidget *parent) {
        const auto raise = [&view, changed = actions.viewChanged](bool PaneView::*flag) {
            return [&view, changed, flag] {
                view.*flag = true;
                if (changed)
                    changed();
            };
        };
        return new CompactInstallationAction(in.base, raise(&PaneView::showingInstallGuide),
                                             raise(&PaneView::showingOpenCoreSteps), parent);
    };
    return parts;
}

PreparationPaneParts PreparationPane::standardParts()
{
    PreparationPaneParts parts;
    parts.recovery = fallbackRecovery;
    parts.installation = fallbackInstallation;
    parts.installGuide = fallbackGuide;
    return parts;
}

PreparationPane::PreparationPane(PreparationPaneModel model, PreparationPaneParts parts, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_parts(std::move(parts))
    , m_actions(m_model.actions)
{
    setObjectName(QStringLiteral("section-preparation"));
    if (!m_parts.recovery)
        m_parts.recovery = fallbackRecovery;
    if (!m_parts.installation)
        m_parts.installation = fallbackInstallation;
    if (!m_parts.installGuide)
        m_parts.installGuide = fallbackGuide;
    m_actions.viewChanged = [this] { scheduleRebuild(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new PaneScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("preparation"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_scroll, 1);
    m_barHolder = new QVBoxLayout;
    m_barHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_barHolder);

    if (m_model.observe)
        m_model.observe(
            this, [this] { scheduleRebuild(); }, [this](PreparationArea area) { areaChanged(area); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
    rebuild();
}

PreparationPane::~PreparationPane()
{
    for (QDialog *sheet : {m_guideSheet.data(), m_kitSheet.data(), m_usbSheet.data()}) {
        if (sheet) {
            sheet->disconnect(this);
            delete sheet;
        }
    }
}

void PreparationPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_model.refreshPreparation)
        m_model.refreshPreparation(false);
    if (m_model.area && m_model.area() == PreparationArea::Installation && m_model.ensureAppleInstallers)
        m_model.ensureAppleInstallers();
}

void PreparationPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = event->size().height() < kCompactHeight;
    if (compact == m_view.compact)
        return;
    m_view.compact = compact;
    rebuild();
}

void PreparationPane::areaChanged(PreparationArea area)
{
    if (area == PreparationArea::Installation && m_model.ensureAppleInstallers)
        m_model.ensureAppleInstallers();
    scheduleRebuild();
}

void PreparationPane::applicationActivated()
{
    // Only while the pane is shown.
    if (isVisible() && m_model.refreshPreparation)
        m_model.refreshPreparation(false);
}

void PreparationPane::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildPending)
                rebuild();
        },
        Qt::QueuedConnection);
}

void PreparationPane::rebuild()
{
    m_rebuildPending = false;
    const std::optional<PaneInputs> in = m_model.inputs ? m_model.inputs() : std::nullopt;
    m_scroll->replaceContent(content(in), true);
    updateCompactBar(in);
    updateSheets(in);
}

QWidget *PreparationPane::content(const std::optional<PaneInputs> &in)
{
    if (!in)
        return new PaneColumn(unavailable(), PaneColumn::Top::Standard);
    return new PaneColumn(body(*in), m_view.compact ? PaneColumn::Top::Compact : PaneColumn::Top::Standard);
}

QWidget *PreparationPane::unavailable()
{
    auto *stack = new QWidget;
    auto *layout = stacked(stack, Theme::Space::l);
    layout->addWidget(new PaneHeader(QStringLiteral("Preparation"), std::nullopt, nullptr, stack));
    auto *retry = new NativeButton(QStringLiteral("Try Again"), NativeButton::Role::Secondary,
                                   QStringLiteral("planner-reload"), m_model.refresh, stack);
    const std::optional<QString> error = m_model.plannerError ? m_model.plannerError() : std::nullopt;
    layout->addWidget(new Callout(Tone::Critical, GlyphMark::Cross, QStringLiteral("Preparation is unavailable"),
                                  error.value_or(QStringLiteral("Preparation could not be loaded for this scenario.")),
                                  QStringLiteral("planner-error"), retry, stack));
    layout->addStretch(1);
    return stack;
}

QWidget *PreparationPane::body(const PaneInputs &in)
{
    const PreparationState state(in.base);
    auto *stack = new QWidget;
    auto *layout = stacked(stack, Theme::Space::m);
    layout->addWidget(new PaneHeader(QStringLiteral("Preparation"), in.verdictLabel, nullptr, stack));

    const bool reviewRequired = in.base.document.progress.reviewRequired;
    const auto reviewButton = [&](QWidget *parent) {
        return new NativeButton(QStringLiteral("These Saved Answers Still Apply"), NativeButton::Role::Secondary,
                                QStringLiteral("review-saved-answers"), m_model.reviewSavedConfirmations, parent);
    };
    if (in.plannerNotice)
        layout->addWidget(new Callout(Tone::Info, GlyphMark::Info, *in.plannerNotice, std::nullopt,
                                      QStringLiteral("planner-notice"),
                                      reviewRequired ? reviewButton(nullptr) : nullptr, stack));
    else if (reviewRequired)
        layout->addWidget(reviewButton(stack), 0, Qt::AlignLeft);

    layout->addWidget(workspace(in, stack));
    const Route route = state.route();
    if (in.base.manual && (route == Route::Official || route == Route::Downgrade || route == Route::OpenCore))
        layout->addWidget(
            new LinkButton(in.scanning ? QStringLiteral("Refreshing…") : QStringLiteral("Refresh Tools on This Mac"),
                           LinkButton::Kind::Command, QStringLiteral("manual-refresh-host"), m_model.refreshHostTools,
                           stack),
            0, Qt::AlignLeft);
    if (QWidget *status = saveStatus(in, stack))
        layout->addWidget(status);
    layout->addStretch(1);
    return stack;
}

QWidget *PreparationPane::workspace(const PaneInputs &in, QWidget *parent)
{
    const PreparationState state(in.base);
    const PreparationArea selected = m_model.area ? m_model.area() : PreparationArea::Backup;
    auto *space = new QWidget(parent);
    space->setObjectName(QStringLiteral("preparation-workspace"));
    auto *layout = stacked(space, Theme::Space::l);

    auto *header = rowLayout(kHeaderGap);
    header->addWidget(textLabel(EvidenceWording::targetTitle(in.base.assessment), Theme::Font::rowTitle(),
                                Theme::Color::text, space, QStringLiteral("planner-readiness")),
                      0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(new ThemedLabel(QStringLiteral("Recovery kit optional"), Theme::Font::supporting(),
                                      Theme::Color::secondaryText, ThemedLabel::Wrap::Off, space),
                      0, Qt::AlignBottom);
    header->itemAt(header->count() - 1)->widget()->setObjectName(QStringLiteral("compact-progress"));
    layout->addLayout(header);

    auto *rail = rowLayout(kRailSpacing);
    for (const PreparationArea area : kAreas) {
        rail->addWidget(new AreaRailItem(
                            area, state.state(area), area == selected,
                            [setArea = m_model.setArea, area] {
                                if (setArea)
                                    setArea(area);
                            },
                            space),
                        1);
    }
    layout->addLayout(rail);
    layout->addWidget(textLabel(
        preparationAreaTitle(selected) + QStringLiteral(" · ") + PreparationState::text(state.state(selected)),
        Theme::Font::supporting(), Theme::Color::secondaryText, space, QStringLiteral("preparation-area-status")));

    auto *panelContent = new QWidget;
    stacked(panelContent, Theme::Space::m)->addWidget(areaContent(in, selected, panelContent));
    SurfacePanel *panel = groupedSurface(panelContent, space);
    panel->setObjectName(QStringLiteral("preparation-area-panel"));
    layout->addWidget(panel);

    auto *navigation = rowLayout(0);
    const auto move = [this, selected](int offset) {
        return [this, selected, offset] {
            const std::optional<PreparationArea> next = PreparationState::moveArea(selected, offset);
            if (next && m_model.setArea)
                m_model.setArea(*next);
        };
    };
    auto *previous = new NativeButton(QStringLiteral("Previous"), NativeButton::Role::Secondary,
                                      QStringLiteral("prep-previous"), move(-1), space);
    previous->setEnabled(selected != PreparationArea::Backup);
    auto *next = new NativeButton(QStringLiteral("Next"), NativeButton::Role::Secondary, QStringLiteral("prep-next"),
                                  move(1), space);
    next->setEnabled(selected != PreparationArea::Installation);
    navigation->addWidget(previous);
    navigation->addStretch(1);
    navigation->addWidget(next);
    layout->addLayout(navigation);
    return space;
}

QWidget *PreparationPane::areaContent(const PaneInputs &in, PreparationArea area, QWidget *parent)
{
    const PreparationState state(in.base);
    const auto anchor = [this](const char *id) {
        return PreparationState::anchor(m_view.jump, QString::fromLatin1(id));
    };
    switch (area) {
    case PreparationArea::Backup:
        return PreparationRows::backupRow(state, m_model.rows, anchor("backup"), parent);
    case PreparationArea::Storage:
        return PreparationRows::storageRow(state, m_model.rows, anchor("storage"), parent);
    case PreparationArea::Recovery:
        return padded(m_parts.recovery(in, m_view, m_actions, nullptr), Theme::Space::l, parent);
    case PreparationArea::Apps:
        return PreparationRows::appsRow(state, m_model.rows, anchor("apps"), parent);
    case PreparationArea::Installation:
        return padded(m_parts.installation(in, m_view, m_actions, nullptr), Theme::Space::l, parent);
    }
    return new QWidget(parent);
}

QWidget *PreparationPane::saveStatus(const PaneInputs &in, QWidget *parent)
{
    if (!in.plannerError && in.saveIdle)
        return nullptr;
    auto *block = new QWidget(parent);
    auto *layout = stacked(block, Theme::Space::s);
    if (in.plannerError) {
        auto *retry = new NativeButton(QStringLiteral("Retry saving preparation"), NativeButton::Role::Secondary,
                                       QStringLiteral("Retry saving preparation"), m_model.save, block);
        layout->addWidget(new Callout(Tone::Critical, GlyphMark::Cross,
                                      QStringLiteral("Your latest answers weren’t saved"), *in.plannerError,
                                      QStringLiteral("planner-error"), retry, block));
    }
    if (!in.saveIdle) {
        auto *row = rowLayout(Theme::Space::xs);
        if (in.saved)
            row->addWidget(new StatusGlyph(GlyphMark::Check, Tone::Neutral, kSaveGlyphSize, block), 0,
                           Qt::AlignVCenter);
        row->addWidget(textLabel(in.saveStatus, Theme::Font::supporting(), Theme::Color::secondaryText, block,
                                 QStringLiteral("planner-save-status")),
                       1);
        layout->addLayout(row);
    }
    return block;
}

void PreparationPane::updateCompactBar(const std::optional<PaneInputs> &in)
{
    if (m_bar) {
        // Deleted later: one of its controls may be what asked for this drawing.
        m_bar->hide();
        m_bar->setParent(nullptr);
        m_bar->deleteLater();
    }
    m_bar = nullptr;
    const bool installation = m_model.area && m_model.area() == PreparationArea::Installation;
    if (!m_view.compact || !in || !installation || !m_parts.compactBar)
        return;
    m_bar = m_parts.compactBar(*in, m_view, m_actions, this);
    if (m_bar)
        m_barHolder->addWidget(m_bar);
}

void PreparationPane::updateSheets(const std::optional<PaneInputs> &in)
{
    // One window-modal dialog per sheet, open while its state holds; closing it writes the
    // state back.
    const auto follow = [this, &in](QPointer<QDialog> &sheet, bool shown, const PreparationPaneParts::Area &make,
                                    const QString &identifier, std::function<void()> dismissed,
                                    const std::function<QDialog *(const PaneInputs &, QWidget *)> &own = {}) {
        // A sheet whose planner went away stays up, empty of new readings, until it is closed.
        if (sheet && shown && !in)
            return;
        if (!shown || !in || (!make && !own)) {
            if (sheet) {
                sheet->disconnect(this);
                sheet->close();
                sheet->deleteLater();
            }
            sheet = nullptr;
            return;
        }
        if (sheet)
            return;
        QDialog *dialog = own ? own(*in, this) : new QDialog(this);
        dialog->setObjectName(identifier);
        dialog->setWindowModality(Qt::WindowModal);
        if (!own) {
            auto *layout = stacked(dialog, Theme::Space::m,
                                   QMargins(Theme::Space::l, Theme::Space::l, Theme::Space::l, Theme::Space::l));
            layout->addWidget(make(*in, m_view, m_actions, dialog));
            auto *close = new NativeButton(
                QStringLiteral("Close"), NativeButton::Role::Secondary, std::nullopt, [dialog] { dialog->reject(); },
                dialog);
            layout->addWidget(close, 0, Qt::AlignRight);
        }
        connect(dialog, &QDialog::finished, this, [this, &sheet, dismissed] {
            if (sheet)
                sheet->deleteLater();
            sheet = nullptr;
            if (dismissed)
                dismissed();
            scheduleRebuild();
        });
        sheet = dialog;
        dialog->open();
    };
    follow(
        m_guideSheet, m_view.showingInstallGuide, m_parts.installGuide, QStringLiteral("installation-guide-sheet"),
        [this] { m_view.showingInstallGuide = false; }, m_parts.installGuideSheet);
    follow(m_kitSheet, in && in->kitCopyPending, m_parts.kitCopy, QStringLiteral("kit-copy-sheet"),
           m_model.dismissKitCopy);
    follow(m_usbSheet, in && in->installerUSBOpen, m_parts.installerUSB, QStringLiteral("installer-usb-sheet"),
           m_model.cancelInstallerUSB);
}

} // namespace corbelan
