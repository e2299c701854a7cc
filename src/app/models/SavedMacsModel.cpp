#include "models/SavedMacsModel.h"

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityService.h"
#include "compat/plan/FilePlannerStore.h"
#include "foundation/AtomicFile.h"
#include "library/MacFleetGuideWriter.h"
#include "library/MacLibraryStore.h"
#include "library/MacMaintenanceJournal.h"
#include "library/SavedMacRules.h"
#include "models/AppModel.h"
#include "models/Executor.h"
#include "models/LibraryPanels.h"
#include "models/PlannerModel.h"
#include "models/PreflightModel.h"

#include <algorithm>

namespace corbelan {
namespace {

const QString kReviewWarning = QStringLiteral("Saved model and operating system; hardware is not verified.");
const QString kGuideWarning = QStringLiteral("Saved Mac description; not verified on a physically connected Mac.");
const QString kNeedsAnotherLook = QStringLiteral("Needs another look");
const QString kNoMacsForGuides = QStringLiteral("Save some Mac profiles to My Macs first, then try again.");
const QString kGuidesAlreadyRunning =
    QStringLiteral("Field guides are already being saved. Wait for that export to finish, then try again.");
const QString kSwitchToThisMac = QStringLiteral("Switch to This Mac to record a fresh local check.");
const QString kEngineNotReady = QStringLiteral("Compatibility data isn't ready yet. Try checking this Mac again.");

HardwareProfile savedProfile(const SavedMac &mac, const QString &warning)
{
    HardwareProfile profile;
    profile.modelIdentifier = mac.modelIdentifier;
    profile.osVersion = mac.installedOS;
    profile.warnings = {warning};
    return profile;
}

} // namespace

// What a check-in on the executor hands back to the main thread.
struct SavedMacsModel::CheckinOutcome
{
    // False when the reading gave no confirmed model and macOS version.
    bool confirmed = false;
    bool written = false;
    QStringList changes;
    QList<MacMaintenanceCheckin> checks;
    std::optional<QString> error;
};

SavedMacsModel::SavedMacsModel(AppModel &app, SavedMacsServices services, std::shared_ptr<Executor> executor,
                               std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_services(std::move(services))
    , m_executor(std::move(executor))
    , m_now(std::move(now))
{
    Q_ASSERT(m_services.library && m_services.journal && m_services.readThisMac && m_executor);
}

SavedMacsModel::~SavedMacsModel() = default;

bool SavedMacsModel::currentMacIsSaved() const
{
    const std::optional<HardwareProfile> &profile = m_app.profile();
    const std::optional<double> target = m_app.target();
    if (!profile || !profile->modelIdentifier || !profile->osVersion || !target)
        return false;
    const QList<SavedMac> &saved = savedMacs();
    return std::any_of(saved.begin(), saved.end(), [&](const SavedMac &mac) {
        return mac.modelIdentifier == *profile->modelIdentifier && mac.installedOS == *profile->osVersion
               && mac.targetMajor == *target;
    });
}

void SavedMacsModel::showLibrary()
{
    SavedMacsState &library = m_library.edit();
    library.libraryMessage.reset();
    library.libraryError.reset();
    publish();
    m_app.navigation().setShowingMacLibrary(true);
}

void SavedMacsModel::refreshMacLibrary()
{
    loadLibrary();
    publish();
}

// A failed load keeps the list shown and says why.
void SavedMacsModel::loadLibrary()
{
    SavedMacsState &library = m_library.edit();
    QList<SavedMac> loaded;
    try {
        loaded = m_services.library->load();
    } catch (const Error &error) {
        library.libraryError = error.message();
        return;
    }
    QHash<QUuid, QString> reviews;
    for (const SavedMac &mac : loaded) {
        if (library.reviews.contains(mac.id))
            reviews.insert(mac.id, library.reviews.value(mac.id));
    }
    library.savedMacs = loaded;
    library.reviews = reviews;
    library.libraryError.reset();
}

void SavedMacsModel::loadMaintenanceHistory()
{
    MaintenanceState &maintenance = m_maintenance.edit();
    try {
        maintenance.checks = m_services.journal->load();
    } catch (const Error &error) {
        maintenance.message = error.message();
    }
    publish();
}

void SavedMacsModel::reviewSavedMacs()
{
    reviewLibrary();
    publish();
}

void SavedMacsModel::reviewLibrary()
{
    SavedMacsState &library = m_library.edit();
    CompatibilityService *engine = m_app.scenario().engine();
    if (!engine) {
        library.libraryError = kEngineNotReady;
        return;
    }
    QHash<QUuid, QString> reviews;
    for (const SavedMac &mac : library.savedMacs) {
        try {
            reviews.insert(mac.id,
                           presentation(engine->assess(savedProfile(mac, kReviewWarning), mac.targetMajor)).label);
        } catch (const Error &) {
            reviews.insert(mac.id, kNeedsAnotherLook);
        }
    }
    library.reviews = reviews;
    m_reviewDate = m_now();
}

void SavedMacsModel::saveCurrentMacToLibrary()
{
    const std::optional<HardwareProfile> &profile = m_app.profile();
    const std::optional<double> target = m_app.target();
    if (!profile || !profile->modelIdentifier || !profile->osVersion || !target) {
        m_library.edit().libraryError =
            QStringLiteral("Tessary needs the model identifier and macOS version to save this Mac.");
        publish();
        return;
    }
    SavedMac mac;
    mac.id = QUuid::createUuid();
    // The shown name can be longer than a label may be; it is shortened rather than refused.
    mac.label = SavedMacRules::fittedLabel(m_app.displayName());
    mac.modelIdentifier = *profile->modelIdentifier;
    mac.installedOS = *profile->osVersion;
    mac.targetMajor = *target;
    mac.wasManuallyEntered = m_app.manual();
    mac.savedAt = m_now();
    try {
        (void)m_services.library->save(mac);
    } catch (const Error &error) {
        m_library.edit().libraryError = error.message();
        publish();
        return;
    }
    m_library.edit().libraryMessage = QStringLiteral("Saved.");
    loadLibrary();
    reviewLibrary();
    publish();
}

void SavedMacsModel::openSavedMac(const SavedMac &mac)
{
    if (m_app.preflight().installerUSBWorking())
        return;
    NavigationState &navigation = m_app.navigation();
    navigation.setDraftModel(mac.modelIdentifier);
    navigation.setDraftOS(mac.installedOS);
    m_app.applyManual();
    m_app.setTarget(mac.targetMajor);
    navigation.setShowingMacLibrary(false);
    m_app.setSection(AppSection::Overview);
}

void SavedMacsModel::removeSavedMac(const SavedMac &mac)
{
    try {
        m_services.library->remove(mac.id);
    } catch (const Error &error) {
        m_library.edit().libraryError = error.message();
        publish();
        return;
    }
    m_library.edit().libraryMessage = QStringLiteral("Removed %1 from your saved Macs.").arg(mac.label);
    loadLibrary();
    reviewLibrary();
    publish();
}

void SavedMacsModel::recordCurrentMacCheckin()
{
    if (m_app.manual() || !m_app.reading().detected()) {
        m_maintenance.edit().message = kSwitchToThisMac;
        publish();
        return;
    }
    if (recordingMaintenance())
        return;
    MaintenanceState &maintenance = m_maintenance.edit();
    maintenance.recording = true;
    maintenance.message.reset();
    publish();
    const QDateTime now = m_now();
    std::function<CheckinOutcome()> work = [read = m_services.readThisMac, journal = m_services.journal, now] {
        CheckinOutcome outcome;
        const MaintenanceReading reading = read();
        const std::optional<MacMaintenanceCheckin> checkin =
            MacMaintenanceCheckin::from(reading.profile, reading.patcher, reading.timeMachine, now);
        if (!checkin)
            return outcome;
        outcome.confirmed = true;
        try {
            const QList<MacMaintenanceCheckin> before = journal->load();
            const auto previous = std::find_if(before.begin(), before.end(), [&](const MacMaintenanceCheckin &each) {
                return each.modelIdentifier == checkin->modelIdentifier;
            });
            outcome.changes = checkin->changes(previous == before.end() ? std::nullopt : std::optional(*previous));
            outcome.written = journal->record(*checkin);
            outcome.checks = journal->load();
        } catch (const Error &error) {
            outcome.error = error.message();
        }
        return outcome;
    };
    runInBackground<CheckinOutcome>(*m_executor, this, Executor::Priority::Utility, std::move(work),
                                    [this](const CheckinOutcome &outcome) { applyCheckin(outcome); });
}

void SavedMacsModel::applyCheckin(const CheckinOutcome &outcome)
{
    MaintenanceState &maintenance = m_maintenance.edit();
    maintenance.recording = false;
    if (!outcome.confirmed) {
        maintenance.message =
            QStringLiteral("This Mac's model or macOS version wasn't confirmed. No history was saved.");
    } else if (outcome.error) {
        maintenance.message = QStringLiteral("The update journal couldn't be saved: ") + *outcome.error;
    } else {
        maintenance.checks = outcome.checks;
        maintenance.message = outcome.written ? QStringLiteral("Saved this Mac's current readings. ")
                                                    + outcome.changes.join(QLatin1Char(' '))
                                              : QStringLiteral("No tracked changes since the previous check.");
    }
    publish();
}

QList<MacFleetPlan> SavedMacsModel::fieldGuidePlans() const
{
    CompatibilityService &engine = *m_app.scenario().engine();
    QList<MacFleetPlan> plans;
    for (const SavedMac &mac : savedMacs()) {
        const HardwareProfile profile = savedProfile(mac, kGuideWarning);
        const CompatibilityAssessment assessment = engine.assess(profile, mac.targetMajor);
        // A planner of the scenario as typed in by hand picks up any answers saved for it.
        const PlannerModel planner(assessment, profile, true, m_app.scenario().plannerStore(), engine, std::nullopt);
        const QString html = engine.phoneHTML(assessment, planner.document().progress, planner.environment());
        plans.append({mac.label, mac.modelIdentifier, assessment.targetName, html});
    }
    return plans;
}

void SavedMacsModel::exportOfflineFieldGuides()
{
    const auto refuse = [this](const QString &message) {
        m_fieldGuides.edit().message = message;
        publish();
    };
    if (savedMacs().isEmpty())
        return refuse(kNoMacsForGuides);
    if (exportingFieldGuides())
        return refuse(kGuidesAlreadyRunning);
    if (!m_app.scenario().engine())
        return refuse(kEngineNotReady);
    QList<MacFleetPlan> plans;
    try {
        plans = fieldGuidePlans();
    } catch (const Error &error) {
        return refuse(QStringLiteral("The field guides couldn't be prepared: ") + error.message());
    }
    if (!m_panels)
        return;
    const std::optional<QString> folder = m_panels->chooseFolder(
        QStringLiteral("Save Tessary Field Guides"),
        QStringLiteral("Tessary will create a new folder with an offline plan for each saved Mac. No installers or "
                       "bootloaders are included."),
        QStringLiteral("Save Guides Here"));
    if (!folder)
        return;
    FieldGuideState &fieldGuides = m_fieldGuides.edit();
    fieldGuides.exporting = true;
    fieldGuides.message.reset();
    publish();
    using Outcome = std::pair<std::optional<QString>, std::optional<QString>>; // folder, error
    std::function<Outcome()> work = [plans, destination = *folder]() -> Outcome {
        try {
            return {MacFleetGuideWriter::write(plans, destination), std::nullopt};
        } catch (const Error &error) {
            return {std::nullopt, error.message()};
        }
    };
    const auto count = plans.size();
    runInBackground<Outcome>(
        *m_executor, this, Executor::Priority::Utility, std::move(work),
        [this, count](const Outcome &outcome) { finishExport(count, outcome.first, outcome.second); });
}

void SavedMacsModel::finishExport(qsizetype count, const std::optional<QString> &folder,
                                  const std::optional<QString> &error)
{
    FieldGuideState &fieldGuides = m_fieldGuides.edit();
    fieldGuides.exporting = false;
    if (error) {
        fieldGuides.message = QStringLiteral("The field guides weren't saved: ") + *error;
        publish();
        return;
    }
    fieldGuides.message =
        QStringLiteral("Saved %1 offline field guides. Open 'OPEN ME.html' in the new folder.").arg(count);
    publish();
    if (m_panels && folder)
        m_panels->reveal(*folder);
}

void SavedMacsModel::exportMacCollection()
{
    const QString text = MacLibraryStore::collectionCSV(savedMacs(), savedMacReviews());
    if (!m_panels)
        return;
    const std::optional<QString> file = m_panels->chooseSaveFile(
        QStringLiteral("Export Your Mac Library"), QStringLiteral("Tessary-My-Macs.csv"), QStringLiteral("csv"));
    if (!file)
        return;
    try {
        writeFileAtomically(*file, text.toUtf8());
    } catch (const Error &error) {
        m_library.edit().libraryError = QStringLiteral("The Mac library couldn’t be exported: ") + error.message();
        publish();
        return;
    }
    m_library.edit().libraryMessage =
        QStringLiteral("Mac library exported. Only saved model information was included.");
    publish();
}

void SavedMacsModel::publish()
{
    if (m_library.takeChange())
        emit libraryChanged(m_library.get());
    if (m_maintenance.takeChange())
        emit maintenanceChanged(m_maintenance.get());
    if (m_fieldGuides.takeChange())
        emit fieldGuidesChanged(m_fieldGuides.get());
}

} // namespace corbelan
