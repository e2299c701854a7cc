/*
 * Carries out what the Preparation screen's controls ask for by calling the planner, navigation
 * and preflight models, all reached through the app model. Operations that join several models
 * take a fresh snapshot of the inputs, derive the offer or the kit's destination from it through
 * PreparationState, and stop when a needed piece is missing. Planner requests look the planner up
 * on every call and are dropped while there is none. Operations that change the pane's view state
 * finish with viewChanged(), the hook through which the pane draws again.
 */
#include "views/preparation/PreparationControls.h"

#include "compat/advice/VerdictPresentation.h"
#include "design/ExternalLink.h"
#include "models/AppModel.h"
#include "models/NavigationState.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"
#include "views/common/SharePlanButton.h"
#include "views/common/TargetTitle.h"
#include "views/preparation/InstallerReadiness.h"
#include "views/preparation/RecoveryKitStatus.h"

#include <QPointer>

namespace corbelan {

namespace {

// Goes into every kit copy request and into the installer-USB config, so both describe the host in
// the same words.
const QString kHost = QStringLiteral("this preparation Mac");

// The kit copy of the plan as it is at this moment onto a tools volume; none without a plan or
// when the kit cannot be put together.
std::optional<PendingKitCopy> kitCopyRequest(const AppModel &app, const RecoveryToolsVolumeSelection &selection,
                                             const RecoveryUSBSummary &summary, bool includePatcher)
{
    const std::optional<PreparationInputs> in = preparationInputs(app);
    if (!in)
        return std::nullopt;
    // The offer reaches the kit context either way; `includePatcher` only decides whether the
    // saved package goes with it.
    const std::optional<PatcherDownloadOffer> offer = PreparationState(*in).reviewedOffer();
    const std::optional<OfflineKit::Context> kit =
        app.recoveryKitContext(offer, includePatcher ? in->savedPackage : std::nullopt);
    if (!kit)
        return std::nullopt;
    return PendingKitCopy(selection, selection.volumeName, summary, *kit, InstallerReadiness::freshCopy(summary), kHost,
                          InstallerReadiness::planLabel(in->assessment), std::nullopt);
}

} // namespace

std::optional<PreparationInputs> preparationInputs(const AppModel &app)
{
    const PlannerModel *planner = app.planner();
    if (!planner)
        return std::nullopt;
    // from() is given the planner and the preflight model only. The guide key comes from the app
    // model and the verdict label from the assessment just read, so both are filled in here; code
    // that needs them should take its snapshot from this function.
    PreparationInputs in = PreparationInputs::from(*planner, app.preflight());
    in.guideKey = app.installationGuideKey();
    in.verdictLabel = presentation(in.assessment).label;
    return in;
}

std::optional<PatcherDownloadOffer> reviewedPatcherOffer(const AppModel &app)
{
    const std::optional<PreparationInputs> in = preparationInputs(app);
    return in ? PreparationState(*in).reviewedOffer() : std::nullopt;
}

PreparationControls::PreparationControls(AppModel &app, PreparationNeighbours &neighbours)
    : m_app(app)
    , m_neighbours(neighbours)
{
}

QWidget *PreparationControls::connectedUSBPanel(const USBPanelConfig &config, QWidget *parent) const
{
    bool made = false;
    // Captures `config` and `made` by reference, so a keeper has to call it before returning and
    // must not store it. The two callbacks inside hold the controls' own address and run later, so
    // the controls have to outlive the panel.
    const auto make = [this, &config, &made](QWidget *owner) {
        made = true;
        return m_neighbours.connectedUSBPanel(
            config, [controls = this] { return controls->kitContext(); },
            [controls = this] { controls->saveToFolder(); }, owner);
    };
    QWidget *panel = m_keeper ? m_keeper(QStringLiteral("connected-usb-panel"), parent, make) : make(parent);
    // A kept panel still has the config of an earlier drawing and is given the current one. A
    // panel made in this call was built with it already, so it is left alone.
    if (!made)
        m_neighbours.configureConnectedUSBPanel(*panel, config);
    return panel;
}

QWidget *PreparationControls::appleInstallerProgress(QWidget *parent) const
{
    // The block takes no config, so a kept one needs nothing handed to it, unlike the
    // connected-USB panel.
    const auto make = [this](QWidget *owner) { return m_neighbours.appleInstallerProgress(owner); };
    return m_keeper ? m_keeper(QStringLiteral("apple-installer-progress"), parent, make) : make(parent);
}

PreflightModel &PreparationControls::preflight() const
{
    return m_app.preflight();
}

NavigationState &PreparationControls::navigation() const
{
    return m_app.navigation();
}

PlannerModel *PreparationControls::planner() const
{
    return m_app.planner();
}

std::optional<PreparationInputs> PreparationControls::inputs() const
{
    return preparationInputs(m_app);
}

void PreparationControls::viewChanged() const
{
    if (m_viewChanged)
        m_viewChanged();
}

QWidget *PreparationControls::sharePlanButton(QWidget *parent) const
{
    if (m_shareButtons)
        return m_shareButtons(parent);
    auto *button = new SharePlanButton(planner());
    // The button starts with the planner of this moment, but the planner can be replaced while the
    // button lives. The callback looks it up again through a guarded pointer, which yields no
    // planner once the app model is gone.
    button->followPlanner([app = QPointer<AppModel>(&m_app)] { return app ? app->planner() : nullptr; });
    button->setParent(parent);
    return button;
}

// --- The planner ------------------------------------------------------------------------------

void PreparationControls::setCheck(const QString &taskId, bool checked) const
{
    if (PlannerModel *plan = planner())
        plan->setCheck(taskId, checked);
}

void PreparationControls::reviewSavedConfirmations() const
{
    if (PlannerModel *plan = planner())
        plan->reviewSavedConfirmations();
}

void PreparationControls::savePlan() const
{
    if (PlannerModel *plan = planner())
        plan->save();
}

void PreparationControls::sharePlan() const
{
    if (PlannerModel *plan = planner())
        plan->sharePlan();
}

void PreparationControls::exportPlan() const
{
    if (PlannerModel *plan = planner())
        plan->exportPlan();
}

void PreparationControls::setInstallationReviewed(const std::optional<QString> &key) const
{
    if (PlannerModel *plan = planner())
        plan->setInstallationReviewedFor(key);
}

void PreparationControls::setHandoffReviewed(const std::optional<QString> &key) const
{
    if (PlannerModel *plan = planner())
        plan->setHandoffReviewedFor(key);
}

void PreparationControls::setOfflineReviewed(const std::optional<QString> &key) const
{
    if (PlannerModel *plan = planner())
        plan->setOfflineReviewedFor(key);
}

// --- Navigation -------------------------------------------------------------------------------

void PreparationControls::showSection(AppSection section) const
{
    m_app.setSection(section);
}

void PreparationControls::showArea(PreparationArea area) const
{
    navigation().setPreparationArea(area);
}

void PreparationControls::showTroubleshooting(const QString &topic) const
{
    m_app.showTroubleshooting(topic);
}

void PreparationControls::jump(const QString &id, PreparationViewState &view) const
{
    const std::optional<PreparationInputs> in = inputs();
    if (!in)
        return;
    // PreparationState::jump() changes the area and the view through references, so the current
    // area is copied, changed and stored back. Both results are in place before viewChanged() asks
    // for a drawing, which reads them together.
    PreparationArea area = navigation().preparationArea();
    PreparationState(*in).jump(id, area, view);
    navigation().setPreparationArea(area);
    viewChanged();
}

void PreparationControls::openLink(const QString &address) const
{
    ExternalLink::open(address);
}

// --- Operations over several models ----------------------------------------------------------

InstallerUSBConfig PreparationControls::installerUSBConfig() const
{
    const std::optional<PreparationInputs> in = inputs();
    if (!in)
        return {};
    const PreparationState state(*in);
    // The callbacks below can run after this call has returned, so they hold a guarded pointer to
    // the app model instead of `this`. With the model gone, the kit request gives none and the two
    // save actions do nothing. The plain fields keep the values read in this call.
    const QPointer<AppModel> app(&m_app);
    return InstallerUSBConfig{
        .targetName = in->assessment.targetName,
        .targetChosen = in->assessment.targetMajor.has_value(),
        .needsOpenCore = state.needsOpenCore(),
        .modelId = in->assessment.modelId,
        .patcherAvailable = in->savedPackage.has_value(),
        .offer = state.reviewedOffer(),
        .host = kHost,
        // Called when the USB has been made, long after the press: the plan is read again then.
        .kitRequest = [app](const RecoveryToolsVolumeSelection &selection, const RecoveryUSBSummary &summary,
                            bool includePatcher) -> std::optional<PendingKitCopy> {
            return app ? kitCopyRequest(*app, selection, summary, includePatcher) : std::nullopt;
        },
        .savePlanToPhone =
            [app] {
                if (PlannerModel *plan = app ? app->planner() : nullptr)
                    plan->sharePlan();
            },
        .savePlanHTML =
            [app] {
                if (PlannerModel *plan = app ? app->planner() : nullptr)
                    plan->exportPlan();
            },
        .phonePlanner = planner(),
    };
}

void PreparationControls::prepareAppleInstallerUSB(const LocalInstaller &installer) const
{
    preflight().prepareAppleInstallerUSB(installer, installerUSBConfig());
}

void PreparationControls::addKitToUSB() const
{
    const std::optional<PreparationInputs> in = inputs();
    if (!in)
        return;
    // Without a destination for the kit there is nothing to ask for, and the press ends silently.
    const std::optional<PreparationState::KitDestination> target = PreparationState(*in).kitDestination();
    if (!target)
        return;
    // `true` passes the saved package along when there is one. The plan is read again inside,
    // within the same call.
    std::optional<PendingKitCopy> request = kitCopyRequest(m_app, target->destination, target->summary, true);
    // From here a destination is known, so a failure is no longer silent: it appears in the kit
    // error line.
    if (!request) {
        preflight().setKitError(QString::fromUtf8(RecoveryKitStatus::kContextFailed));
        return;
    }
    // A kit added to an existing installer USB is made for the target, not a model.
    request->planFor = targetTitle(in->assessment);
    preflight().requestKitCopy(*request);
}

std::optional<OfflineKit::Context> PreparationControls::kitContext() const
{
    const std::optional<PreparationInputs> in = inputs();
    std::optional<OfflineKit::Context> context;
    if (in)
        context = m_app.recoveryKitContext(PreparationState(*in).reviewedOffer(), in->savedPackage);
    // Covers both ways of ending without a context: no plan, and a plan whose kit could not be put
    // together. Callers only have to test the result and must not publish a second error.
    if (!context)
        preflight().setKitError(QString::fromUtf8(RecoveryKitStatus::kContextFailed));
    return context;
}

void PreparationControls::saveToFolder() const
{
    const std::optional<OfflineKit::Context> context = kitContext();
    if (!context)
        return;
    PlannerModel *plan = planner();
    // The kit's own lines answer now; a word about the phone copy left above them would read as
    // if it were about the kit.
    if (plan)
        plan->dismissShareStatus();
    // The document's context key travels with the request and ties the saved kit to this plan.
    preflight().saveOfflineKit(*context, plan ? plan->document().context.key : std::nullopt);
}

void PreparationControls::revealSavedPackage() const
{
    const std::optional<PreparationInputs> in = inputs();
    if (in && in->savedPackage)
        preflight().reveal(*in->savedPackage);
}

void PreparationControls::openSavedInstaller() const
{
    const std::optional<PreparationInputs> in = inputs();
    if (!in || !in->savedPackage)
        return;
    // Opening needs the reviewed offer beside the file, while revealSavedPackage() gets by with
    // the file alone. A saved package without a reviewed offer is therefore not opened.
    if (const std::optional<PatcherDownloadOffer> offer = PreparationState(*in).reviewedOffer())
        preflight().openInstaller(*in->savedPackage, *offer);
}

void PreparationControls::checkForNewerRelease(const PatcherDownloadOffer &offer) const
{
    // The reviewed releases come from the scenario as it is at the press, not from the drawing
    // that held the button.
    preflight().checkForNewerRelease(offer, m_app.scenario().reviewedPatcherReleases());
}

void PreparationControls::openKitFolder(const QString &folder, const QString &control, const QString &subject,
                                        PreparationViewState &view) const
{
    answer(control, subject, preflight().openKitFolder(folder), view);
}

void PreparationControls::showInFolder(const QString &path, const QString &control, PreparationViewState &view) const
{
    // The path serves as the subject too, so the answer belongs to this one file. openKitFolder()
    // takes its subject separately from the folder.
    answer(control, path, preflight().revealFile(path), view);
}

void PreparationControls::answer(const QString &control, const QString &subject, const std::optional<QString> &text,
                                 PreparationViewState &view) const
{
    // `text` is handed on even when it is empty, that is, when the file manager could be asked.
    // The pane draws again only if keepAnswer() returns true.
    if (keepAnswer(view.answer, control, subject, text))
        viewChanged();
}

} // namespace corbelan
