#include "models/AppModel.h"

#include "compat/advice/MacNaming.h"
#include "foundation/UserDefaults.h"
#include "models/HealthModel.h"
#include "models/Preferences.h"
#include "models/PreflightModel.h"
#include "models/SavedMacsModel.h"
#include "process/DiagnosticsLog.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace corbelan {
namespace {

const QString kChangeMacsRefusal = QStringLiteral("Finish or stop the USB operation before changing Macs.");
const QString kChangeMacOSRefusal = QStringLiteral("Finish or stop the USB operation before changing macOS.");
const QString kFinishedReading = QStringLiteral("Finished reading this Mac.");
// The only warning of a profile typed in by hand.
const QString kManualWarning = QStringLiteral("This assessment uses a manually supplied model and macOS version.");

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

HardwareProfile manualProfile(const QString &model, const QString &osVersion)
{
    HardwareProfile profile;
    profile.modelIdentifier = nonEmpty(model);
    profile.osVersion = nonEmpty(osVersion);
    profile.warnings = {kManualWarning};
    return profile;
}

// The patcher package of the assessment's compatibility record, if it has one.
std::optional<PatcherDownloadOffer> patcherOffer(const CompatibilityAssessment &assessment)
{
    if (!assessment.compatibility)
        return std::nullopt;
    return assessment.compatibility->oclp.download;
}

} // namespace

AppModel::AppModel(Preferences &preferences, AppModelServices services, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_preflight(std::move(services.preflight))
    , m_reading(std::make_unique<MacReading>(std::move(services.hardware), std::move(services.preparation),
                                             services.executor, services.now, services.physicalMemory))
    , m_navigation(std::make_unique<NavigationState>(preferences))
    , m_scenario(std::make_unique<ScenarioAssessment>(*m_reading, preferences, std::move(services.makeEngine),
                                                      std::move(services.plannerStore), *m_preflight))
    , m_makeHealthServices(std::move(services.makeHealthServices))
    , m_chooseExportFile(std::move(services.chooseExportFile))
    , m_programDescription(std::move(services.programDescription))
    , m_kitAppBundle(std::move(services.kitAppBundle))
    , m_kitAppVersion(std::move(services.kitAppVersion))
    , m_operatingSystem(std::move(services.operatingSystem))
    , m_logicalCores(services.logicalCores)
    , m_physicalMemory(services.physicalMemory)
    , m_isVirtualMachine(std::move(services.isVirtualMachine))
{
    Q_ASSERT(m_preflight);
    // The planner never keeps the app model alive: a snapshot asked for after it is gone is none.
    m_scenario->setGuideSnapshotSource(
        [guard = QPointer<AppModel>(this)] { return guard ? guard->installationGuideSnapshot() : std::nullopt; });
    forwardSignals();
    connect(m_reading.get(), &MacReading::readingFinished, this, &AppModel::finishReading);
    connect(m_reading.get(), &MacReading::preparationReadingFinished, m_scenario.get(),
            &ScenarioAssessment::updatePlannerFindings);
    connect(m_navigation.get(), &NavigationState::sectionSelected, this, [this](AppSection section) {
        if (section == AppSection::Preparation)
            refreshPreparation(false);
    });
    connect(m_navigation.get(), &NavigationState::stateChanged, this, [this](const Navigation &navigation) {
        if (HealthModel *model = health())
            model->setSectionVisible(navigation.section == AppSection::Health);
    });
    m_library = std::make_unique<SavedMacsModel>(*this, std::move(services.savedMacs), std::move(services.executor),
                                                 std::move(services.now));
    if (services.diagnosticsLogFile)
        DiagnosticsLog::shared().use(services.diagnosticsLogFile);
    m_library->refreshMacLibrary();
    m_library->loadMaintenanceHistory();
    scan();
    // The section stored at every change is offered back only while reopening is on; the model
    // then starts on it, as if the user had chosen it.
    if (const std::optional<QString> last = preferences.lastSection()) {
        if (const std::optional<AppSection> section = appSectionFromRaw(*last);
            section && *section != AppSection::Overview)
            setSection(*section);
    }
}

AppModel::~AppModel() = default;

void AppModel::forwardSignals()
{
    connect(m_reading.get(), &MacReading::stateChanged, this, &AppModel::macChanged);

    ScenarioAssessment *scenario = m_scenario.get();
    connect(scenario, &ScenarioAssessment::stateChanged, this, &AppModel::assessmentStateChanged);
    connect(scenario, &ScenarioAssessment::planChanged, this, &AppModel::planChanged);
    connect(scenario, &ScenarioAssessment::announcementRequested, this, &AppModel::announcementRequested);

    connect(m_preflight.get(), &PreflightModel::announcementRequested, this, &AppModel::announcementRequested);
}

// --- Reading and assessing ------------------------------------------------------------------

void AppModel::scan()
{
    if (!canChangeScenario()) {
        emit announcementRequested(kChangeMacsRefusal);
        return;
    }
    if (m_reading->manual())
        m_scenario->forgetTransientTarget();
    m_scenario->clear();
    m_reading->startReading();
}

void AppModel::finishReading()
{
    refresh();
    if (m_navigation->section() == AppSection::Preparation)
        refreshPreparation(true);
    emit announcementRequested(kFinishedReading);
}

void AppModel::refresh()
{
    if (m_scenario->refresh() && m_navigation->section() == AppSection::Preparation)
        refreshPreparation(false);
}

void AppModel::refreshPreparation(bool force)
{
    if (!m_reading->manual() && (force || !m_preflight->hasTimeMachineReading()))
        m_preflight->refresh();
    m_reading->refreshPreparation(force, m_scenario->portability());
}

// --- Scenarios, targets and navigation ------------------------------------------------------

bool AppModel::canChangeScenario() const
{
    return !m_preflight->installerUSBWorking();
}

void AppModel::setTarget(std::optional<double> major)
{
    if (!canChangeScenario()) {
        emit announcementRequested(kChangeMacOSRefusal);
        return;
    }
    if (!m_scenario->selectTarget(major))
        return;
    m_navigation->setSelectedTopic(std::nullopt);
    refresh();
}

void AppModel::beginManualEntry()
{
    openManualEntry(false);
}

void AppModel::openManualEntry(bool confirmingDetails)
{
    if (!canChangeScenario()) {
        emit announcementRequested(kChangeMacsRefusal);
        return;
    }
    const std::optional<HardwareProfile> &source = m_reading->manual() ? m_reading->profile() : m_reading->detected();
    m_navigation->setDraftModel(source ? source->modelIdentifier.value_or(QString()) : QString());
    m_navigation->setDraftOS(source ? source->osVersion.value_or(QString()) : QString());
    m_navigation->setConfirmingDetails(confirmingDetails);
    m_navigation->setShowingManualEntry(true);
}

void AppModel::applyManual()
{
    if (!canChangeScenario())
        return;
    m_scenario->forgetTransientTarget();
    m_reading->showManual(manualProfile(m_navigation->draftModel().trimmed(), m_navigation->draftOS().trimmed()));
    m_navigation->setShowingManualEntry(false);
    m_navigation->setSelectedTopic(std::nullopt);
    refresh();
}

void AppModel::restoreDetected()
{
    if (!canChangeScenario())
        return;
    if (!m_reading->showDetected())
        return;
    m_navigation->setSelectedTopic(std::nullopt);
    m_scenario->forgetTransientTarget();
    refresh();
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
        openManualEntry(true);
        return;
    }
}

void AppModel::showInstallation(bool checkUSB)
{
    m_navigation->setPreparationArea(PreparationArea::Installation);
    setSection(AppSection::Preparation);
    if (!checkUSB)
        return;
    // Unlike the offer the planner sets, this one goes whether or not OpenCore is needed.
    const PlannerModel *current = planner();
    m_preflight->verifyRecoveryUSB(current ? patcherOffer(current->assessment()) : std::nullopt);
}

void AppModel::showTroubleshooting(const std::optional<QString> &topic)
{
    std::optional<QString> known;
    if (const PlannerModel *current = planner(); topic && current) {
        const QList<TroubleshootingAdvice> &advice = current->document().troubleshooting;
        if (std::any_of(advice.cbegin(), advice.cend(),
                        [&topic](const TroubleshootingAdvice &entry) { return entry.id == *topic; }))
            known = topic;
    }
    m_navigation->setSelectedTopic(known);
    setSection(AppSection::Troubleshooting);
}

bool AppModel::handleEscape()
{
    NavigationState &navigation = *m_navigation;
    if (navigation.showingMacLibrary()) {
        navigation.setShowingMacLibrary(false);
        return true;
    }
    if (navigation.showingManualEntry()) {
        navigation.setShowingManualEntry(false);
        return true;
    }
    if (m_preflight->dismissPendingKitCopy())
        return true;
    if (navigation.section() == AppSection::Troubleshooting && navigation.selectedTopic()) {
        navigation.setSelectedTopic(std::nullopt);
        return true;
    }
    if (navigation.section() != AppSection::Overview) {
        setSection(AppSection::Overview);
        return true;
    }
    return false;
}

// --- Titles and guides ----------------------------------------------------------------------

QString AppModel::displayName() const
{
    const std::optional<HardwareProfile> &shown = profile();
    const std::optional<CompatibilityAssessment> &verdict = assessment();
    if (!shown)
        return QStringLiteral("This Mac");
    if (verdict && verdict->identityStatus == QLatin1String("conflicting"))
        return QStringLiteral("Model identity needs confirmation");
    if (verdict && verdict->modelName)
        return MacNaming::display(*verdict->modelName);
    if (shown->modelName)
        return MacNaming::display(*shown->modelName);
    if (shown->modelIdentifier)
        return *shown->modelIdentifier;
    return QStringLiteral("Mac not identified");
}

const InstallationGuide::Route &AppModel::startupGuideRoute() const
{
    return InstallationGuide::shared().route(startupGuideKey());
}

} // namespace corbelan

namespace corbelan {

// --- Health and support -----------------------------------------------------------------------

HealthModel *AppModel::health()
{
    if (!m_health && m_makeHealthServices)
        makeHealth();
    return m_health.get();
}

void AppModel::makeHealth()
{
    HealthModelServices services = m_makeHealthServices();
    services.defaults = &m_preferences.defaults();
    services.chooseExportFile = m_chooseExportFile;
    services.context = [model = QPointer<AppModel>(this), cores = m_logicalCores, memory = m_physicalMemory] {
        if (model)
            return model->healthContext();
        SessionContext context;
        context.logicalCores = cores;
        context.memoryBytes = memory;
        return context;
    };
    m_health = std::make_unique<HealthModel>(std::move(services));
    connect(m_health.get(), &HealthModel::announcementRequested, this, &AppModel::announcementRequested);
    m_health->setSectionVisible(m_navigation->section() == AppSection::Health);
}

SessionContext AppModel::healthContext() const
{
    SessionContext context;
    const std::optional<HardwareProfile> &shown = profile();
    const std::optional<CompatibilityAssessment> &current = assessment();
    if (!manual()) {
        if (shown) {
            context.modelIdentifier = shown->modelIdentifier;
            context.osVersion = shown->osVersion;
            context.osBuild = shown->osBuild;
        }
        if (current) {
            context.modelName = current->modelName;
            context.unsupportedOS = unsupportedOS(*current);
        }
    }
    const std::optional<PatcherStatus> &patcher = m_preflight->patcher();
    if (patcher) {
        context.openCoreVersion = patcher->bootedVersion;
        if (patcher->rootPatchVersion)
            context.rootPatchesMatch = patcher->rootPatchesMatch(shown ? shown->osBuild : std::nullopt);
    }
    context.logicalCores = m_logicalCores;
    context.memoryBytes = m_physicalMemory;
    context.profile = m_health ? m_health->profile() : std::nullopt;
    return context;
}

std::optional<bool> AppModel::unsupportedOS(const CompatibilityAssessment &assessment)
{
    if (!assessment.currentOs || !assessment.catalogSupport || !assessment.catalogSupport->officialCeiling)
        return std::nullopt;
    // The majors are compared as numbers, so 10.15 on a Mac whose last supported release is
    // 10.13 counts; comparing whole numbers only would call every 10.x release supported.
    return *assessment.currentOs > assessment.catalogSupport->officialCeiling->major;
}

std::optional<PatchedMacReport::Facts> AppModel::patchedMacFacts() const
{
    const std::optional<HardwareProfile> &shown = profile();
    if (manual() || !shown)
        return std::nullopt;
    PatchedMacReport::Facts facts;
    if (const std::optional<Release> release = installedRelease())
        facts.osName = release->name;
    facts.osVersion = shown->osVersion;
    facts.osBuild = shown->osBuild;
    facts.unsupportedOS = healthContext().unsupportedOS;
    if (const std::optional<PatcherStatus> patcher = m_preflight->patcher()) {
        facts.openCoreVersion = patcher->bootedVersion;
        facts.openCoreModel = patcher->bootedModel;
        facts.patcherInstalledVersion = patcher->installedVersion ? patcher->installedVersion : patcher->appVersion;
        facts.rootPatchVersion = patcher->rootPatchVersion;
        facts.rootPatchBuild = patcher->rootPatchBuild();
    }
    if (m_health && m_health->inventory().graphicsAccelerators)
        facts.graphicsAccelerators = static_cast<int>(*m_health->inventory().graphicsAccelerators);
    facts.virtualMachine = m_isVirtualMachine && m_isVirtualMachine();
    return facts;
}

bool AppModel::hasActiveOperation() const
{
    return m_preflight->installerUSBWorking() || m_preflight->fetchingAppleInstaller() || m_preflight->savingKit()
           || m_preflight->isDownloading();
}

QString AppModel::diagnosticsReport() const
{
    QStringList header{m_programDescription, m_operatingSystem};
    if (const std::optional<CompatibilityAssessment> &current = assessment()) {
        header << (manual() ? QStringLiteral("Destination (entered): ") : QStringLiteral("This Mac: "))
                      + current->modelId.value_or(QStringLiteral("unconfirmed")) + QStringLiteral(" · target macOS ")
                      + current->targetName + QStringLiteral(" · ") + current->status;
    }
    const std::optional<PatcherStatus> &patcher = m_preflight->patcher();
    if (patcher && patcher->installedVersion)
        header << QStringLiteral("OCLP installed: ") + *patcher->installedVersion;
    QString report = DiagnosticsLog::shared().report(header);
    // The log masks the home folder as it writes; the report does the same for anything older.
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/"))
        report.replace(home, QStringLiteral("~"));
    return report;
}

void AppModel::copyDiagnostics()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(diagnosticsReport());
    }
    emit announcementRequested(QStringLiteral("Diagnostics copied. Paste them into your support message."));
}

} // namespace corbelan
