/*
 * Turns the Mac reading on show into a compatibility verdict and a planner, and keeps the two in
 * step. refresh() runs the chain: the engine is loaded, a target macOS major is chosen, the engine
 * assesses the hardware against it, and a planner is built from the result. Edits gather in
 * m_state and go out together through publishState(), so a new target, verdict and planner error
 * arrive in one signal. selectTarget() only records a choice, so a refresh() has to follow before
 * there is a verdict for it. Engine errors during an assessment end in refresh(), and planner
 * errors end in rebuildPlanner() as text in the state.
 */
#include "models/ScenarioAssessment.h"

#include "compat/engine/CompatibilityError.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/InstallationGuide.h"
#include "models/MacReading.h"
#include "models/PlannerModel.h"
#include "models/Preferences.h"
#include "models/PreflightControlling.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace corbelan {
namespace {

const QString kAssessmentFailedPrefix = QStringLiteral("Compatibility could not be assessed. ");
const QString kPlannerFailedPrefix = QStringLiteral("Preparation could not be loaded. ");

// The shortest decimal text that reads back as the same number, with ".0" on whole numbers.
QString majorText(double major)
{
    // The shortest form of a double takes at most 24 characters, so 64 leaves ample room and the
    // "?" below is only a guard.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, major);
    if (error != std::errc())
        return QStringLiteral("?");
    // to_chars writes no terminating null, so the length has to come from the end pointer.
    QString text = QString::fromLatin1(buffer, end - buffer);
    // 12.0 comes out as "12", which is digits only and becomes "12.0"; 10.15 has a point and stays
    // "10.15". Text with an exponent also stays as it is.
    const bool whole =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == QLatin1Char('-'); });
    if (whole)
        text += QLatin1String(".0");
    return text;
}

// The patcher package of the assessment's compatibility record, if it has one.
std::optional<PatcherDownloadOffer> patcherOffer(const CompatibilityAssessment &assessment)
{
    if (!assessment.compatibility)
        return std::nullopt;
    return assessment.compatibility->oclp.download;
}

} // namespace

ScenarioAssessment::ScenarioAssessment(const MacReading &shown, Preferences &preferences,
                                       std::function<std::unique_ptr<CompatibilityService>()> makeEngine,
                                       std::shared_ptr<FilePlannerStore> plannerStore, PreflightControlling &preflight,
                                       QObject *parent)
    : QObject(parent)
    , m_shown(shown)
    , m_preferences(preferences)
    , m_makeEngine(std::move(makeEngine))
    , m_plannerStore(std::move(plannerStore))
    , m_preflight(preflight)
    , m_targetSelections(preferences.defaults())
{
    // The checks read the members because the parameters have been moved from by now. A null here
    // would otherwise show up only at the first use of the engine or the store.
    Q_ASSERT(m_makeEngine && m_plannerStore);
}

// Defined here and not in the header because the unique_ptr members need the complete engine and
// planner types to delete them, and the header only declares those.
ScenarioAssessment::~ScenarioAssessment() = default;

bool ScenarioAssessment::refresh()
{
    // An earlier verdict is left standing when nothing is shown; clear() is the call that removes
    // it.
    if (!m_shown.profile())
        return false;
    std::optional<QString> failure;
    try {
        assessProfile();
    } catch (const Error &error) {
        failure = error.message();
    }
    if (failure) {
        // The target that assessProfile() may already have stored is kept, so a retry starts from
        // the same choice on screen.
        replacePlanner(nullptr);
        m_state.edit().assessment.reset();
    } else {
        rebuildPlanner();
    }
    // The state goes first, so a slot reacting to the engine error already finds the matching
    // assessment. After a success the empty failure removes an error left by an earlier call.
    publishState();
    publishEngineError(failure);
    if (failure)
        emit announcementRequested(kAssessmentFailedPrefix + *failure);
    return !failure;
}

void ScenarioAssessment::clear()
{
    // The engine, its catalog, the target and the scenario identity all survive, so the next
    // refresh() does not load the engine again and can tell whether the scenario really changed.
    publishEngineError(std::nullopt);
    replacePlanner(nullptr);
    m_state.edit().assessment.reset();
    publishState();
}

void ScenarioAssessment::assessProfile()
{
    // This must come first: it fills the release list that chooseTarget() checks a remembered
    // target against.
    CompatibilityService &engine = loadedEngine();
    // refresh() has already made sure there is a profile; another caller would have to do the same
    // before this dereference.
    const HardwareProfile &profile = *m_shown.profile();
    const std::optional<QString> key = engine.targetScenarioKey(profile, m_shown.manual());
    const std::optional<double> automatic = engine.automaticTarget(profile).major;
    // The chosen target stays even when the assessment against it fails.
    AssessmentState &state = m_state.edit();
    state.target = chooseTarget(key, automatic);
    // If assess() throws, nothing is assigned and the previous assessment stays in the state until
    // refresh() resets it.
    state.assessment = engine.assess(profile, state.target);
}

CompatibilityService &ScenarioAssessment::loadedEngine()
{
    if (m_engine)
        return *m_engine;
    // Held in a local until it is known to exist, so a throw or a null result leaves m_engine
    // empty and the next call runs the factory again.
    std::unique_ptr<CompatibilityService> engine = m_makeEngine();
    if (!engine)
        throw CompatibilityError::unavailable();
    m_engine = std::move(engine);

    m_models = m_engine->models();
    // Sent at once, while the releases, target and verdict wait for publishState(). A slot on this
    // signal does not find the release list filled yet.
    emit modelsChanged(m_models);
    QList<Release> releases = m_engine->releases();
    std::stable_sort(releases.begin(), releases.end(),
                     [](const Release &a, const Release &b) { return a.major > b.major; });
    m_state.edit().releases = releases;
    return *m_engine;
}

// A remembered target counts only while the catalog still has that release. Without one, a
// scenario the engine can name takes the engine's suggestion; one it cannot name keeps the
// target picked earlier in this run.
std::optional<double> ScenarioAssessment::chooseTarget(const std::optional<QString> &key,
                                                       std::optional<double> automatic) const
{
    const std::optional<double> remembered = m_targetSelections.selection(key, m_preferences.rememberTarget());
    if (remembered && isCatalogRelease(*remembered))
        return remembered;
    if (key)
        return automatic;
    // With nothing remembered, 13 picked in this run and 15 suggested by the engine, a scenario
    // without a key gets 13, while one with a key has already returned 15 above.
    return m_transientTarget ? m_transientTarget : automatic;
}

bool ScenarioAssessment::selectTarget(std::optional<double> major)
{
    const std::optional<HardwareProfile> &profile = m_shown.profile();
    // Everything is checked before the first write, which is what leaves the state untouched on
    // false. The engine is not created here, so an earlier refresh() must have loaded it.
    if (!major || !isCatalogRelease(*major) || !profile || !m_engine)
        return false;
    // The edit stays pending in m_state until the next publishState(), normally the one in the
    // caller's refresh().
    m_state.edit().target = major;
    m_transientTarget = major;
    std::optional<QString> key;
    try {
        key = m_engine->targetScenarioKey(*profile, m_shown.manual());
    } catch (const Error &) {
        // Without a key the choice holds for this run only, through the transient target.
    }
    // chooseTarget() asks the same object with the same kind of key and preference, which is how
    // this choice can win over the engine's suggestion on the next refresh().
    m_targetSelections.select(*major, key, m_preferences.rememberTarget());
    return true;
}

void ScenarioAssessment::updatePlannerFindings()
{
    // Findings that arrive without a planner need no storing, because rebuildPlanner() reads the
    // latest ones when it builds the next.
    if (m_planner)
        m_planner->setFindings(m_shown.shownFindings());
}

qsizetype ScenarioAssessment::savedScenarioCount() const
{
    return m_plannerStore->savedScenarioCount();
}

QString ScenarioAssessment::savedPreparationFolder() const
{
    return m_plannerStore->directory();
}

qsizetype ScenarioAssessment::clearSavedPreparation()
{
    // The records go before the rebuild, since the new planner is given this same store.
    const qsizetype removed = m_plannerStore->removeSavedRecords();
    rebuildPlanner();
    // The rebuild may have set or reset the planner error, which is part of the published state.
    publishState();
    return removed;
}

void ScenarioAssessment::rebuildPlanner()
{
    const std::optional<HardwareProfile> &profile = m_shown.profile();
    const std::optional<CompatibilityAssessment> &assessment = m_state.get().assessment;
    // clearSavedPreparation() can get here before any assessment has been made, so none of the
    // three can be taken for granted.
    if (!assessment || !profile || !m_engine) {
        replacePlanner(nullptr);
        return;
    }
    const bool manual = m_shown.manual();
    const QString identity = scenarioIdentity(manual, *profile, target());
    // The first scenario has nothing to differ from and sends no notice. Going from target 12 to
    // 13 turns the last part from "12.0" into "13.0" and does send one; assessing the same Mac and
    // target again does not.
    if (m_scenarioIdentity && *m_scenarioIdentity != identity)
        m_preflight.scenarioChanged();
    m_scenarioIdentity = identity;
    // Passing no offer when OpenCore is not required replaces the one from an earlier target. This
    // happens before the planner is built, so the offer is current even if that fails.
    m_preflight.setRecoveryUSBOffer(assessment->requiresOpenCore() ? patcherOffer(*assessment) : std::nullopt);

    std::unique_ptr<PlannerModel> planner;
    try {
        // The old planner stays in place while this one is built, and is replaced only once the
        // outcome is known.
        planner = std::make_unique<PlannerModel>(*assessment, *profile, manual, m_plannerStore, *m_engine,
                                                 m_shown.shownFindings());
    } catch (const Error &failure) {
        replacePlanner(nullptr);
        m_state.edit().plannerError = kPlannerFailedPrefix + failure.message();
        return;
    }
    // The installation-media snapshot comes from the app model's USB and kit context.
    if (m_guideSnapshotSource)
        planner->setGuideSnapshot(m_guideSnapshotSource);
    else
        planner->setGuideSnapshot([] { return std::optional<InstallationGuideSnapshot>(); });
    // The snapshot source is set before this call because planChanged goes out inside it, and its
    // listeners should get a planner that is ready to use.
    replacePlanner(std::move(planner));
    // Has to follow replacePlanner(): the local pointer has been moved from, and the key is read
    // from the planner now installed.
    m_preflight.restoreLocalKit(m_planner->document().context.key, false, false);
    m_state.edit().plannerError.reset();
}

void ScenarioAssessment::replacePlanner(std::unique_ptr<PlannerModel> planner)
{
    // Going from no planner to no planner is not a change and sends no signal.
    if (!planner && !m_planner)
        return;
    // The new planner is installed before any signal goes out, so a slot that calls planner() gets
    // the same one the signal carries.
    std::unique_ptr<PlannerModel> previous = std::exchange(m_planner, std::move(planner));
    if (previous) {
        // The old planner lives on until the event loop deletes it, and without this its late
        // signals would still be forwarded as changes of the plan.
        previous->disconnect(this);
        // Screens may still hold the old planner until they have seen the new one.
        previous.release()->deleteLater();
    }
    if (PlannerModel *current = m_planner.get()) {
        // Capturing the raw pointer works because these connections end when the planner is
        // replaced or destroyed.
        const auto forward = [this, current] { emit planChanged(current); };
        connect(current, &PlannerModel::planStateChanged, this, forward);
        connect(current, &PlannerModel::fileStateChanged, this, forward);
        connect(current, &PlannerModel::announcementRequested, this, &ScenarioAssessment::announcementRequested);
    }
    emit planChanged(m_planner.get());
}

bool ScenarioAssessment::isCatalogRelease(double major) const
{
    // The doubles are compared exactly, so a target has to carry the very value the catalog does.
    // Before the engine loads the list is empty and the answer is false.
    const QList<Release> &catalog = releases();
    return std::any_of(catalog.cbegin(), catalog.cend(),
                       [major](const Release &release) { return release.major == major; });
}

std::optional<bool> ScenarioAssessment::portability() const
{
    return portability(m_shown.profile(), m_models);
}

std::optional<bool> ScenarioAssessment::portability(const std::optional<HardwareProfile> &profile,
                                                    const QList<MacModel> &models)
{
    if (!profile || !profile->modelIdentifier)
        return std::nullopt;
    for (const MacModel &model : models) {
        // The first model with this identifier decides. Any family name containing "MacBook"
        // counts, so "MacBook Air" gives true, while a listed desktop gives false and not unknown.
        if (model.id == *profile->modelIdentifier)
            return model.family.contains(QLatin1String("MacBook"));
    }
    return std::nullopt;
}

QString ScenarioAssessment::startupGuideKey() const
{
    if (!m_planner)
        return QStringLiteral("unknown");
    // Taken from the planner and not from the state, so the route fits the plan it belongs to.
    const CompatibilityAssessment &assessment = m_planner->assessment();
    static const QStringList routableStatuses{QStringLiteral("official"), QStringLiteral("experimental"),
                                              QStringLiteral("downgrade")};
    // Both conditions must hold: an "official" status under another scope is not routable.
    const bool routable = assessment.assessmentScope == QLatin1String("reported-hardware")
                          && routableStatuses.contains(assessment.status);
    return InstallationGuide::routeKey(routable, false, assessment.requiresOpenCore(), scenarioArchitecture(assessment),
                                       false);
}

std::optional<QString> ScenarioAssessment::scenarioArchitecture(const CompatibilityAssessment &assessment) const
{
    if (!m_shown.manual())
        return m_shown.profile() ? m_shown.profile()->architecture : std::nullopt;
    if (!assessment.modelId)
        return std::nullopt;
    for (const MacModel &model : m_models) {
        if (model.id == *assessment.modelId)
            return model.architecture;
    }
    return std::nullopt;
}

std::optional<Release> ScenarioAssessment::installedRelease() const
{
    const std::optional<CompatibilityAssessment> &current = assessment();
    if (!current || !current->currentOs)
        return std::nullopt;
    return findRelease(releases(), *current->currentOs);
}

std::optional<Release> ScenarioAssessment::targetRelease() const
{
    // The target outlives a failed assessment, so this can name a release while installedRelease()
    // has none.
    const std::optional<double> major = target();
    if (!major)
        return std::nullopt;
    return findRelease(releases(), *major);
}

QList<ReviewedPatcherRelease> ScenarioAssessment::reviewedPatcherReleases() const
{
    return m_engine ? m_engine->reviewedPatcherReleases() : QList<ReviewedPatcherRelease>();
}

QList<PatcherDownloadOffer> ScenarioAssessment::reviewedPatcherPackages() const
{
    if (!m_engine)
        return {};
    QList<PatcherDownloadOffer> offers = m_engine->reviewedPatcherPackages();
    // Comparing only stable against not stable leaves the order inside each group to the stable
    // sort: beta A, stable B, beta C, stable D becomes B, D, A, C.
    const auto isStable = [](const PatcherDownloadOffer &offer) { return offer.channel == QLatin1String("stable"); };
    std::stable_sort(offers.begin(), offers.end(),
                     [&isStable](const PatcherDownloadOffer &a, const PatcherDownloadOffer &b) {
                         return isStable(a) && !isStable(b);
                     });
    return offers;
}

QString ScenarioAssessment::scenarioIdentity(bool manual, const HardwareProfile &profile, std::optional<double> target)
{
    // A missing part keeps its place, so there are four parts in every identity: a manual entry
    // without a model, on 12.6 with target 13, gives "manual|?|12.6|13.0".
    const QString missing = QStringLiteral("?");
    return QStringList{
        QLatin1String(manual ? "manual" : "detected"),
        profile.modelIdentifier.value_or(missing),
        profile.osVersion.value_or(missing),
        target ? majorText(*target) : missing,
    }
        .join(QLatin1Char('|'));
}

void ScenarioAssessment::publishState()
{
    if (m_state.takeChange())
        emit stateChanged(m_state.get());
}

void ScenarioAssessment::publishEngineError(const std::optional<QString> &error)
{
    // A repeated identical failure sends no second signal, though refresh() still announces it
    // each time.
    if (m_engineError == error)
        return;
    m_engineError = error;
    emit engineErrorChanged(m_engineError);
}

} // namespace corbelan
