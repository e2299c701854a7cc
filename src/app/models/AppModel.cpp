#include "models/AppModel.h"

#include "compat/advice/MacNaming.h"
#include "compat/engine/CompatibilityError.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "compat/plan/InstallationGuide.h"
#include "foundation/IsoDate.h"
#include "models/PlannerModel.h"
#include "models/Preferences.h"
#include "process/DiagnosticsLog.h"
#include "process/LocalCommandRunner.h"
#include "system/HardwareScanner.h"
#include "system/PreparationScanner.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace corbelan {
namespace {

constexpr double kHardwareToolTimeout = 12.0;

const QString kChangeMacsRefusal = QStringLiteral("Finish or stop the USB operation before changing Macs.");
const QString kChangeMacOSRefusal = QStringLiteral("Finish or stop the USB operation before changing macOS.");
const QString kAssessmentFailedPrefix = QStringLiteral("Compatibility could not be assessed. ");
const QString kPlannerFailedPrefix = QStringLiteral("Preparation could not be loaded. ");

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

HardwareProfile manualProfile(const QString &model, const QString &osVersion)
{
    HardwareProfile profile;
    profile.modelIdentifier = nonEmpty(model);
    profile.osVersion = nonEmpty(osVersion);
    profile.warnings = {QString::fromUtf8(AppModel::kManualWarning)};
    return profile;
}

// The shortest decimal text that reads back as the same number, with ".0" on whole numbers.
QString majorText(double major)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, major);
    if (error != std::errc())
        return QStringLiteral("?");
    QString text = QString::fromLatin1(buffer, end - buffer);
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

AppModelServices AppModelServices::system()
{
    AppModelServices services;
    services.hardware = std::make_shared<HardwareScanner>(std::make_shared<LocalCommandRunner>(kHardwareToolTimeout));
    services.preparation = std::make_shared<PreparationScanner>();
    services.makeEngine = [] { return std::make_unique<CompatibilityService>(); };
    services.plannerStore = std::make_shared<FilePlannerStore>();
    services.preflight = std::make_unique<InactivePreflight>();
    services.executor = std::make_shared<ThreadPoolExecutor>();
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    services.diagnosticsLogFile = DiagnosticsLog::defaultFile(false);
    return services;
}

AppModel::AppModel(Preferences &preferences, AppModelServices services, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_hardware(std::move(services.hardware))
    , m_preparation(std::move(services.preparation))
    , m_makeEngine(std::move(services.makeEngine))
    , m_plannerStore(std::move(services.plannerStore))
    , m_preflight(std::move(services.preflight))
    , m_executor(std::move(services.executor))
    , m_now(std::move(services.now))
    , m_targetSelections(preferences.defaults())
{
    Q_ASSERT(m_hardware && m_preparation && m_makeEngine && m_plannerStore && m_preflight && m_executor && m_now);
    if (services.diagnosticsLogFile)
        DiagnosticsLog::shared().use(services.diagnosticsLogFile);
    scan();
}

AppModel::~AppModel() = default;

// --- Reading and assessing ------------------------------------------------------------------

void AppModel::scan()
{
    if (!canChangeScenario()) {
        emit announcementRequested(kChangeMacsRefusal);
        return;
    }
    if (m_manual)
        m_transientTarget.reset();
    const qint64 generation = ++m_generation;
    publishScanning(true);
    publishEngineError(std::nullopt);
    replacePlanner(nullptr);
    publishAssessment(std::nullopt);
    publishManual(false);

    runInBackground<HardwareProfile>(
        *m_executor, this, Executor::Priority::UserInitiated, [hardware = m_hardware] { return hardware->scan(); },
        [this, generation](const HardwareProfile &reading) { finishReading(generation, reading); });
}

void AppModel::finishReading(qint64 generation, const HardwareProfile &reading)
{
    if (generation != m_generation)
        return;
    m_detected = reading;
    publishProfile(reading);
    publishScanning(false);
    refresh();
    if (m_section == AppSection::Preparation)
        refreshPreparation(true);
    emit announcementRequested(QString::fromUtf8(kFinishedReading));
}

void AppModel::refresh()
{
    if (!m_profile)
        return;
    try {
        assessProfile();
    } catch (const Error &failure) {
        replacePlanner(nullptr);
        publishAssessment(std::nullopt);
        publishEngineError(failure.message());
        emit announcementRequested(kAssessmentFailedPrefix + failure.message());
        return;
    }
    rebuildPlanner();
    if (m_section == AppSection::Preparation)
        refreshPreparation(false);
}

void AppModel::assessProfile()
{
    CompatibilityService &engine = loadedEngine();
    const std::optional<QString> key = engine.targetScenarioKey(*m_profile, m_manual);
    const std::optional<double> automatic = engine.automaticTarget(*m_profile).major;
    publishTarget(chooseTarget(key, automatic));
    CompatibilityAssessment assessment = engine.assess(*m_profile, m_target);
    publishAssessment(std::move(assessment));
    publishEngineError(std::nullopt);
}

CompatibilityService &AppModel::loadedEngine()
{
    if (m_engine)
        return *m_engine;
    std::unique_ptr<CompatibilityService> engine = m_makeEngine();
    if (!engine)
        throw CompatibilityError::unavailable();
    m_engine = std::move(engine);

    m_models = m_engine->models();
    emit modelsChanged(m_models);
    QList<Release> releases = m_engine->releases();
    std::stable_sort(releases.begin(), releases.end(),
                     [](const Release &a, const Release &b) { return a.major > b.major; });
    m_releases = releases;
    emit releasesChanged(m_releases);
    return *m_engine;
}

// A remembered target counts only while the catalog still has that release. Without one, a
// scenario the engine can name takes the engine's suggestion; one it cannot name keeps the
// target picked earlier in this run.
std::optional<double> AppModel::chooseTarget(const std::optional<QString> &key, std::optional<double> automatic) const
{
    const std::optional<double> remembered = m_targetSelections.selection(key, m_preferences.rememberTarget());
    if (remembered && isCatalogRelease(*remembered))
        return remembered;
    if (key)
        return automatic;
    return m_transientTarget ? m_transientTarget : automatic;
}

qsizetype AppModel::clearSavedPreparation()
{
    const qsizetype removed = m_plannerStore->removeSavedRecords();
    rebuildPlanner();
    return removed;
}

qsizetype AppModel::savedScenarioCount() const
{
    return m_plannerStore->savedScenarioCount();
}

QString AppModel::savedPreparationFolder() const
{
    return m_plannerStore->directory();
}

void AppModel::rebuildPlanner()
{
    if (!m_assessment || !m_profile || !m_engine) {
        replacePlanner(nullptr);
        return;
    }
    const QString identity = scenarioIdentity(m_manual, *m_profile, m_target);
    if (m_scenarioIdentity && *m_scenarioIdentity != identity)
        m_preflight->scenarioChanged();
    m_scenarioIdentity = identity;
    m_preflight->setRecoveryUSBOffer(m_assessment->requiresOpenCore() ? patcherOffer(*m_assessment) : std::nullopt);

    std::unique_ptr<PlannerModel> planner;
    try {
        planner = std::make_unique<PlannerModel>(*m_assessment, *m_profile, m_manual, m_plannerStore, *m_engine,
                                                 m_manual ? std::nullopt : m_findings);
    } catch (const Error &failure) {
        replacePlanner(nullptr);
        publishPlannerError(kPlannerFailedPrefix + failure.message());
        return;
    }
    // The installation-media snapshot comes from the USB and kit context, which this model does
    // not hold yet: until then the phone plan is told nothing about the media.
    planner->setGuideSnapshot([] { return std::optional<InstallationGuideSnapshot>(); });
    replacePlanner(std::move(planner));
    m_preflight->restoreLocalKit(m_planner->document().context.key, false, false);
    publishPlannerError(std::nullopt);
}

void AppModel::replacePlanner(std::unique_ptr<PlannerModel> planner)
{
    if (!planner && !m_planner)
        return;
    std::unique_ptr<PlannerModel> previous = std::exchange(m_planner, std::move(planner));
    if (previous) {
        previous->disconnect(this);
        // Screens may still hold the old planner until they have seen the new one.
        previous.release()->deleteLater();
    }
    if (PlannerModel *current = m_planner.get()) {
        const auto forward = [this, current] { emit plannerContentChanged(current); };
        connect(current, &PlannerModel::documentChanged, this, forward);
        connect(current, &PlannerModel::saveStatusChanged, this, forward);
        connect(current, &PlannerModel::saveStateChanged, this, forward);
        connect(current, &PlannerModel::noticeChanged, this, forward);
        connect(current, &PlannerModel::errorChanged, this, forward);
        connect(current, &PlannerModel::announcementRequested, this, &AppModel::announcementRequested);
    }
    emit plannerChanged(m_planner.get());
}

void AppModel::refreshPreparation(bool force)
{
    if (!m_manual && (force || !m_preflight->hasTimeMachineReading()))
        m_preflight->refresh();
    if (m_manual || !m_profile || m_checkingPreparation)
        return;
    if (!force && findingsAreFresh())
        return;

    publishCheckingPreparation(true);
    const qint64 generation = ++m_preparationGeneration;
    runInBackground<PreparationFindings>(
        *m_executor, this, Executor::Priority::Utility,
        [scanner = m_preparation, portable = portability()] { return scanner->scan(portable); },
        [this, generation](const PreparationFindings &reading) { finishPreparationReading(generation, reading); });
}

void AppModel::finishPreparationReading(qint64 generation, const PreparationFindings &reading)
{
    if (generation != m_preparationGeneration)
        return;
    publishCheckingPreparation(false);
    m_findings = reading;
    if (m_planner)
        m_planner->setFindings(m_manual ? std::nullopt : m_findings);
}

// Fresh means taken less than a minute ago; a reading time that does not parse, or that lies in
// the future (a clock that was set back), counts as stale.
bool AppModel::findingsAreFresh() const
{
    if (!m_findings)
        return false;
    const std::optional<QDateTime> checkedAt = parseIsoDate(m_findings->checkedAt);
    if (!checkedAt)
        return false;
    const double age = static_cast<double>(checkedAt->msecsTo(m_now())) / 1000.0;
    return age >= 0 && age < kFindingsFreshSeconds;
}

// Portable when the catalog's family of this model is a MacBook; unknown for a model the
// catalog does not list.
std::optional<bool> AppModel::portability() const
{
    if (!m_profile || !m_profile->modelIdentifier)
        return std::nullopt;
    for (const MacModel &model : m_models) {
        if (model.id == *m_profile->modelIdentifier)
            return model.family.contains(QLatin1String("MacBook"));
    }
    return std::nullopt;
}

// --- Scenarios, targets and navigation ------------------------------------------------------

bool AppModel::canChangeScenario() const
{
    return !m_preflight->installerUSBWorking();
}

bool AppModel::canReturnToDetected() const
{
    return m_manual && m_detected.has_value();
}

bool AppModel::isCatalogRelease(double major) const
{
    return std::any_of(m_releases.cbegin(), m_releases.cend(),
                       [major](const Release &release) { return release.major == major; });
}

void AppModel::setTarget(std::optional<double> major)
{
    if (!canChangeScenario()) {
        emit announcementRequested(kChangeMacOSRefusal);
        return;
    }
    if (!major || !isCatalogRelease(*major) || !m_profile || !m_engine)
        return;
    publishTarget(major);
    m_transientTarget = major;
    std::optional<QString> key;
    try {
        key = m_engine->targetScenarioKey(*m_profile, m_manual);
    } catch (const Error &) {
        // Without a key the choice holds for this run only, through the transient target.
    }
    m_targetSelections.select(*major, key, m_preferences.rememberTarget());
    setSelectedTopic(std::nullopt);
    refresh();
}

void AppModel::beginManualEntry()
{
    if (!canChangeScenario()) {
        emit announcementRequested(kChangeMacsRefusal);
        return;
    }
    const std::optional<HardwareProfile> &source = m_manual ? m_profile : m_detected;
    setDraftModel(source ? source->modelIdentifier.value_or(QString()) : QString());
    setDraftOS(source ? source->osVersion.value_or(QString()) : QString());
    setShowingManualEntry(true);
}

void AppModel::applyManual()
{
    if (!canChangeScenario())
        return;
    ++m_generation;
    publishScanning(false);
    m_transientTarget.reset();
    const QString model = m_draftModel.trimmed();
    const QString osVersion = m_draftOS.trimmed();
    publishManual(true);
    publishProfile(manualProfile(model, osVersion));
    setShowingManualEntry(false);
    setSelectedTopic(std::nullopt);
    refresh();
}

void AppModel::restoreDetected()
{
    if (!canChangeScenario())
        return;
    ++m_generation;
    publishScanning(false);
    if (!m_detected)
        return;
    publishProfile(m_detected);
    publishManual(false);
    setSelectedTopic(std::nullopt);
    m_transientTarget.reset();
    refresh();
}

void AppModel::setSection(AppSection section)
{
    const AppSection previous = m_section;
    m_section = section;
    if (section == AppSection::Evidence && previous != AppSection::Evidence) {
        m_evidenceReturnSection = previous;
        emit evidenceReturnSectionChanged(previous);
    }
    if (section != previous)
        emit sectionChanged(section);
    m_preferences.setLastSection(rawValue(section));
    if (section == AppSection::Preparation)
        refreshPreparation(false);
}

void AppModel::go(NextDestination destination)
{
    switch (destination) {
    case NextDestination::Preparation:
        setSection(AppSection::Preparation);
        return;
    case NextDestination::Evidence:
        setSection(AppSection::Evidence);
        return;
    case NextDestination::ConfirmDetails:
        beginManualEntry();
        return;
    }
}

void AppModel::showInstallation(bool checkUSB)
{
    setPreparationArea(PreparationArea::Installation);
    setSection(AppSection::Preparation);
    if (!checkUSB)
        return;
    // Unlike the offer the planner sets, this one goes whether or not OpenCore is needed.
    m_preflight->verifyRecoveryUSB(m_planner ? patcherOffer(m_planner->assessment()) : std::nullopt);
}

void AppModel::showTroubleshooting(const std::optional<QString> &topic)
{
    std::optional<QString> known;
    if (topic && m_planner) {
        const QList<TroubleshootingAdvice> &advice = m_planner->document().troubleshooting;
        if (std::any_of(advice.cbegin(), advice.cend(),
                        [&topic](const TroubleshootingAdvice &entry) { return entry.id == *topic; }))
            known = topic;
    }
    setSelectedTopic(known);
    setSection(AppSection::Troubleshooting);
}

bool AppModel::handleEscape()
{
    if (m_showingMacLibrary) {
        setShowingMacLibrary(false);
        return true;
    }
    if (m_showingManualEntry) {
        setShowingManualEntry(false);
        return true;
    }
    if (m_preflight->dismissPendingKitCopy())
        return true;
    if (m_section == AppSection::Troubleshooting && m_selectedTopic) {
        setSelectedTopic(std::nullopt);
        return true;
    }
    if (m_section != AppSection::Overview) {
        setSection(AppSection::Overview);
        return true;
    }
    return false;
}

QString AppModel::displayName() const
{
    if (!m_profile)
        return QStringLiteral("This Mac");
    if (m_assessment && m_assessment->identityStatus == QLatin1String("conflicting"))
        return QStringLiteral("Model identity needs confirmation");
    if (m_assessment && m_assessment->modelName)
        return MacNaming::display(*m_assessment->modelName);
    if (m_profile->modelName)
        return MacNaming::display(*m_profile->modelName);
    if (m_profile->modelIdentifier)
        return *m_profile->modelIdentifier;
    return QStringLiteral("Mac not identified");
}

QString AppModel::startupGuideKey() const
{
    if (!m_planner)
        return QStringLiteral("unknown");
    const CompatibilityAssessment &assessment = m_planner->assessment();
    static const QStringList routableStatuses{QStringLiteral("official"), QStringLiteral("experimental"),
                                              QStringLiteral("downgrade")};
    const bool routable = assessment.assessmentScope == QLatin1String("reported-hardware")
                          && routableStatuses.contains(assessment.status);
    return InstallationGuide::routeKey(routable, false, assessment.requiresOpenCore(), scenarioArchitecture(assessment),
                                       false);
}

const InstallationGuide::Route &AppModel::startupGuideRoute() const
{
    return InstallationGuide::shared().route(startupGuideKey());
}

std::optional<QString> AppModel::scenarioArchitecture(const CompatibilityAssessment &assessment) const
{
    if (!m_manual)
        return m_profile ? m_profile->architecture : std::nullopt;
    if (!assessment.modelId)
        return std::nullopt;
    for (const MacModel &model : m_models) {
        if (model.id == *assessment.modelId)
            return model.architecture;
    }
    return std::nullopt;
}

std::optional<Release> AppModel::installedRelease() const
{
    if (!m_assessment || !m_assessment->currentOs)
        return std::nullopt;
    return findRelease(m_releases, *m_assessment->currentOs);
}

std::optional<Release> AppModel::targetRelease() const
{
    if (!m_target)
        return std::nullopt;
    return findRelease(m_releases, *m_target);
}

QList<ReviewedPatcherRelease> AppModel::reviewedPatcherReleases() const
{
    return m_engine ? m_engine->reviewedPatcherReleases() : QList<ReviewedPatcherRelease>();
}

QList<PatcherDownloadOffer> AppModel::reviewedPatcherPackages() const
{
    if (!m_engine)
        return {};
    QList<PatcherDownloadOffer> offers = m_engine->reviewedPatcherPackages();
    const auto isStable = [](const PatcherDownloadOffer &offer) { return offer.channel == QLatin1String("stable"); };
    std::stable_sort(offers.begin(), offers.end(),
                     [&isStable](const PatcherDownloadOffer &a, const PatcherDownloadOffer &b) {
                         return isStable(a) && !isStable(b);
                     });
    return offers;
}

QString AppModel::scenarioIdentity(bool manual, const HardwareProfile &profile, std::optional<double> target)
{
    const QString missing = QStringLiteral("?");
    return QStringList{
        QLatin1String(manual ? "manual" : "detected"),
        profile.modelIdentifier.value_or(missing),
        profile.osVersion.value_or(missing),
        target ? majorText(*target) : missing,
    }
        .join(QLatin1Char('|'));
}

// --- Published values -----------------------------------------------------------------------

void AppModel::setPreparationArea(PreparationArea area)
{
    if (m_preparationArea == area)
        return;
    m_preparationArea = area;
    emit preparationAreaChanged(area);
}

void AppModel::setSelectedTopic(const std::optional<QString> &topic)
{
    if (m_selectedTopic == topic)
        return;
    m_selectedTopic = topic;
    emit selectedTopicChanged(m_selectedTopic);
}

void AppModel::setShowingManualEntry(bool showing)
{
    if (m_showingManualEntry == showing)
        return;
    m_showingManualEntry = showing;
    emit showingManualEntryChanged(showing);
}

void AppModel::setSidebarCollapsed(bool collapsed)
{
    if (m_sidebarCollapsed == collapsed)
        return;
    m_sidebarCollapsed = collapsed;
    emit sidebarCollapsedChanged(collapsed);
}

void AppModel::setDraftModel(const QString &model)
{
    if (m_draftModel == model)
        return;
    m_draftModel = model;
    emit draftModelChanged(m_draftModel);
}

void AppModel::setDraftOS(const QString &version)
{
    if (m_draftOS == version)
        return;
    m_draftOS = version;
    emit draftOSChanged(m_draftOS);
}

void AppModel::setShowingMacLibrary(bool showing)
{
    if (m_showingMacLibrary == showing)
        return;
    m_showingMacLibrary = showing;
    emit showingMacLibraryChanged(showing);
}

void AppModel::publishProfile(const std::optional<HardwareProfile> &profile)
{
    if (m_profile == profile)
        return;
    m_profile = profile;
    emit profileChanged(m_profile);
}

void AppModel::publishAssessment(const std::optional<CompatibilityAssessment> &assessment)
{
    if (m_assessment == assessment)
        return;
    m_assessment = assessment;
    emit assessmentChanged(m_assessment);
}

void AppModel::publishScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    emit scanningChanged(scanning);
}

void AppModel::publishEngineError(const std::optional<QString> &error)
{
    if (m_engineError == error)
        return;
    m_engineError = error;
    emit engineErrorChanged(m_engineError);
}

void AppModel::publishTarget(std::optional<double> target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged(target);
}

void AppModel::publishManual(bool manual)
{
    if (m_manual == manual)
        return;
    m_manual = manual;
    emit manualChanged(manual);
}

void AppModel::publishPlannerError(const std::optional<QString> &error)
{
    if (m_plannerError == error)
        return;
    m_plannerError = error;
    emit plannerErrorChanged(m_plannerError);
}

void AppModel::publishCheckingPreparation(bool checking)
{
    if (m_checkingPreparation == checking)
        return;
    m_checkingPreparation = checking;
    emit checkingPreparationChanged(checking);
}

} // namespace corbelan
