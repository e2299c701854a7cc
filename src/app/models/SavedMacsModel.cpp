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
    return std::any_of(m_savedMacs.begin(), m_savedMacs.end(), [&](const SavedMac &mac) {
        return mac.modelIdentifier == *profile->modelIdentifier && mac.installedOS == *profile->osVersion
               && mac.targetMajor == *target;
    });
}

void SavedMacsModel::showLibrary()
{
    publishLibraryMessage(std::nullopt);
    publishLibraryError(std::nullopt);
    m_app.navigation().setShowingMacLibrary(true);
}

void SavedMacsModel::refreshMacLibrary()
{
    QList<SavedMac> loaded;
    try {
        loaded = m_services.library->load();
    } catch (const Error &error) {
        publishLibraryError(error.message());
        return;
    }
    QHash<QUuid, QString> reviews;
    for (const SavedMac &mac : loaded) {
        if (m_reviews.contains(mac.id))
            reviews.insert(mac.id, m_reviews.value(mac.id));
    }
    publishSavedMacs(loaded);
    publishReviews(reviews);
    publishLibraryError(std::nullopt);
}

void SavedMacsModel::loadMaintenanceHistory()
{
    try {
        publishChecks(m_services.journal->load());
    } catch (const Error &error) {
        publishMaintenanceMessage(error.message());
    }
}

void SavedMacsModel::reviewSavedMacs()
{
    CompatibilityService *engine = m_app.scenario().engine();
    if (!engine) {
        publishLibraryError(QString::fromUtf8(kEngineNotReady));
        return;
    }
    QHash<QUuid, QString> reviews;
    for (const SavedMac &mac : m_savedMacs) {
        try {
            reviews.insert(mac.id,
                           presentation(engine->assess(savedProfile(mac, kReviewWarning), mac.targetMajor)).label);
        } catch (const Error &) {
            reviews.insert(mac.id, kNeedsAnotherLook);
        }
    }
    publishReviews(reviews);
    m_reviewDate = m_now();
}

void SavedMacsModel::saveCurrentMacToLibrary()
{
    const std::optional<HardwareProfile> &profile = m_app.profile();
    const std::optional<double> target = m_app.target();
    if (!profile || !profile->modelIdentifier || !profile->osVersion || !target) {
        publishLibraryError(QStringLiteral("Tessary needs the model identifier and macOS version to save this Mac."));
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
        publishLibraryError(error.message());
        return;
    }
    publishLibraryMessage(QStringLiteral("Saved."));
    refreshMacLibrary();
    reviewSavedMacs();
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
        publishLibraryError(error.message());
        return;
    }
    publishLibraryMessage(QStringLiteral("Removed %1 from your saved Macs.").arg(mac.label));
    refreshMacLibrary();
    reviewSavedMacs();
}

void SavedMacsModel::recordCurrentMacCheckin()
{
    if (m_app.manual() || !m_app.reading().detected()) {
        publishMaintenanceMessage(kSwitchToThisMac);
        return;
    }
    if (m_recordingMaintenance)
        return;
    publishRecordingMaintenance(true);
    publishMaintenanceMessage(std::nullopt);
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
    publishRecordingMaintenance(false);
    if (!outcome.confirmed) {
        publishMaintenanceMessage(
            QStringLiteral("This Mac's model or macOS version wasn't confirmed. No history was saved."));
        return;
    }
    if (outcome.error) {
        publishMaintenanceMessage(QStringLiteral("The update journal couldn't be saved: ") + *outcome.error);
        return;
    }
    publishChecks(outcome.checks);
    publishMaintenanceMessage(outcome.written ? QStringLiteral("Saved this Mac's current readings. ")
                                                    + outcome.changes.join(QLatin1Char(' '))
                                              : QStringLiteral("No tracked changes since the previous check."));
}

QList<MacFleetPlan> SavedMacsModel::fieldGuidePlans() const
{
    CompatibilityService &engine = *m_app.scenario().engine();
    QList<MacFleetPlan> plans;
    for (const SavedMac &mac : m_savedMacs) {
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
    if (m_savedMacs.isEmpty()) {
        publishFieldGuideMessage(kNoMacsForGuides);
        return;
    }
    if (m_exportingFieldGuides) {
        publishFieldGuideMessage(kGuidesAlreadyRunning);
        return;
    }
    if (!m_app.scenario().engine()) {
        publishFieldGuideMessage(QString::fromUtf8(kEngineNotReady));
        return;
    }
    QList<MacFleetPlan> plans;
    try {
        plans = fieldGuidePlans();
    } catch (const Error &error) {
        publishFieldGuideMessage(QStringLiteral("The field guides couldn't be prepared: ") + error.message());
        return;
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
    publishExportingFieldGuides(true);
    publishFieldGuideMessage(std::nullopt);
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
        *m_executor, this, Executor::Priority::Utility, std::move(work), [this, count](const Outcome &outcome) {
            publishExportingFieldGuides(false);
            if (outcome.second) {
                publishFieldGuideMessage(QStringLiteral("The field guides weren't saved: ") + *outcome.second);
                return;
            }
            publishFieldGuideMessage(QStringLiteral("Saved %1 offline field guides. Open 'OPEN ME.html' in the new "
                                                    "folder.")
                                         .arg(count));
            if (m_panels)
                m_panels->reveal(*outcome.first);
        });
}

void SavedMacsModel::exportMacCollection()
{
    const QString text = MacLibraryStore::collectionCSV(m_savedMacs, m_reviews);
    if (!m_panels)
        return;
    const std::optional<QString> file = m_panels->chooseSaveFile(
        QStringLiteral("Export Your Mac Library"), QStringLiteral("Tessary-My-Macs.csv"), QStringLiteral("csv"));
    if (!file)
        return;
    try {
        writeFileAtomically(*file, text.toUtf8());
    } catch (const Error &error) {
        publishLibraryError(QStringLiteral("The Mac library couldn’t be exported: ") + error.message());
        return;
    }
    publishLibraryMessage(QStringLiteral("Mac library exported. Only saved model information was included."));
}

// --- Publishing -----------------------------------------------------------------------------

void SavedMacsModel::publishSavedMacs(const QList<SavedMac> &savedMacs)
{
    if (m_savedMacs == savedMacs)
        return;
    m_savedMacs = savedMacs;
    emit savedMacsChanged(m_savedMacs);
}

void SavedMacsModel::publishReviews(const QHash<QUuid, QString> &reviews)
{
    if (m_reviews == reviews)
        return;
    m_reviews = reviews;
    emit savedMacReviewsChanged(m_reviews);
}

void SavedMacsModel::publishLibraryMessage(const std::optional<QString> &message)
{
    if (m_libraryMessage == message)
        return;
    m_libraryMessage = message;
    emit libraryMessageChanged(m_libraryMessage);
}

void SavedMacsModel::publishLibraryError(const std::optional<QString> &error)
{
    if (m_libraryError == error)
        return;
    m_libraryError = error;
    emit libraryErrorChanged(m_libraryError);
}

void SavedMacsModel::publishRecordingMaintenance(bool recording)
{
    if (m_recordingMaintenance == recording)
        return;
    m_recordingMaintenance = recording;
    emit recordingMaintenanceChanged(recording);
}

void SavedMacsModel::publishChecks(const QList<MacMaintenanceCheckin> &checks)
{
    if (m_checks == checks)
        return;
    m_checks = checks;
    emit maintenanceChecksChanged(m_checks);
}

void SavedMacsModel::publishMaintenanceMessage(const std::optional<QString> &message)
{
    if (m_maintenanceMessage == message)
        return;
    m_maintenanceMessage = message;
    emit maintenanceMessageChanged(m_maintenanceMessage);
}

void SavedMacsModel::publishExportingFieldGuides(bool exporting)
{
    if (m_exportingFieldGuides == exporting)
        return;
    m_exportingFieldGuides = exporting;
    emit exportingFieldGuidesChanged(exporting);
}

void SavedMacsModel::publishFieldGuideMessage(const std::optional<QString> &message)
{
    if (m_fieldGuideMessage == message)
        return;
    m_fieldGuideMessage = message;
    emit fieldGuideMessageChanged(m_fieldGuideMessage);
}

} // namespace corbelan
