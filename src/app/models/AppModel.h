#pragma once

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityAssessment.h"
#include "compat/engine/MacModel.h"
#include "compat/engine/Release.h"
#include "compat/engine/ReviewedPatcherRelease.h"
#include "compat/engine/ScenarioTargets.h"
#include "compat/plan/InstallationGuide.h"
#include "media/PatcherDownloadOffer.h"
#include "models/AppSection.h"
#include "models/Executor.h"
#include "models/PlannerModel.h"
#include "models/PreflightControlling.h"
#include "models/PreparationArea.h"
#include "system/HardwareProfile.h"
#include "system/PreparationFindings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CompatibilityService;
class FilePlannerStore;
class HardwareScanning;
class PreparationScanning;
class Preferences;

// What the app model works with. system() gives this computer's; tests put fixtures in.
struct AppModelServices
{
    // Reads this Mac's identity; called on the executor's threads.
    std::shared_ptr<const HardwareScanning> hardware;
    // Takes the preparation readings of this Mac; called on the executor's threads.
    std::shared_ptr<const PreparationScanning> preparation;
    // Starts the compatibility engine; throws when the knowledge package cannot be loaded.
    std::function<std::unique_ptr<CompatibilityService>()> makeEngine;
    // The saved preparation answers per scenario.
    std::shared_ptr<FilePlannerStore> plannerStore;
    // The preparation controller, owned by the app model for its whole life.
    std::unique_ptr<PreflightControlling> preflight;
    std::shared_ptr<Executor> executor;
    std::function<QDateTime()> now;
    // Where the process-wide diagnostics log writes from the app model's creation on; nothing
    // leaves the log as it is.
    std::optional<QString> diagnosticsLogFile;

    // The hardware scanner over local tools with a 12-second limit per tool, the preparation
    // scanner with its default readers, the knowledge package of the core resource bundle, the
    // default answers folder, the global thread pool, the system clock and the default log file.
    [[nodiscard]] static AppModelServices system();
};

// The model behind the main window: the Mac being shown (this Mac as read, or a model typed in
// by hand), its assessment against the target macOS and the planner for it, the selected
// section and the open sheets.
//
// Each published value has a getter and a change signal carrying the new value, emitted after
// the value changed (and only when it did). Values that screens choose (section, preparation
// area, topic, sheets, drafts, sidebar) have setters; the rest change through the operations.
//
// The model shows nothing itself: announcements are emitted as announcementRequested, which the
// application delegate passes on.
//
// Main thread only. Readings of this Mac run on the executor and come back to the main thread;
// each carries the generation current when it started and is dropped when a newer reading, a
// manual entry or a return to this Mac has moved the generation on. The compatibility engine
// is created on first use, kept for the life of the model and used on the main thread only.
class AppModel final : public QObject
{
    Q_OBJECT

public:
    // Announced after a reading of this Mac has been applied.
    static constexpr const char *kFinishedReading = "Finished reading this Mac.";
    // The only warning of a profile typed in by hand.
    static constexpr const char *kManualWarning = "This assessment uses a manually supplied model and macOS version.";
    // Preparation readings younger than this many seconds are not taken again unless forced.
    static constexpr double kFindingsFreshSeconds = 60.0;

    // Points the diagnostics log at its file and starts the first reading of this Mac.
    // `preferences` must outlive the model.
    AppModel(Preferences &preferences, AppModelServices services, QObject *parent = nullptr);
    ~AppModel() override;

    // --- Published state --------------------------------------------------------------------

    // The Mac being shown: the last reading of this Mac, or the profile of a manual entry.
    [[nodiscard]] const std::optional<HardwareProfile> &profile() const { return m_profile; }
    // The verdict for profile() against target(); none while reading, after an engine error and
    // before the first assessment.
    [[nodiscard]] const std::optional<CompatibilityAssessment> &assessment() const { return m_assessment; }
    // The engine's catalog, published once when the engine first loads.
    [[nodiscard]] const QList<MacModel> &models() const { return m_models; }
    // The catalog's releases, newest major first (equal majors keep the catalog's order).
    [[nodiscard]] const QList<Release> &releases() const { return m_releases; }
    // True while this Mac is being read.
    [[nodiscard]] bool scanning() const { return m_scanning; }
    // The user-facing description of the last engine failure.
    [[nodiscard]] const std::optional<QString> &engineError() const { return m_engineError; }
    // The target macOS major the assessment was made for.
    [[nodiscard]] std::optional<double> target() const { return m_target; }
    // True while the Mac shown was entered by hand.
    [[nodiscard]] bool manual() const { return m_manual; }
    // The planner of the current assessment; none without one or when it could not be built.
    [[nodiscard]] PlannerModel *planner() const { return m_planner.get(); }
    // "Preparation could not be loaded. " and the reason, when the planner could not be built.
    [[nodiscard]] const std::optional<QString> &plannerError() const { return m_plannerError; }
    // The section Evidence & Sources returns to.
    [[nodiscard]] AppSection evidenceReturnSection() const { return m_evidenceReturnSection; }
    [[nodiscard]] PreparationArea preparationArea() const { return m_preparationArea; }
    void setPreparationArea(PreparationArea area);
    [[nodiscard]] AppSection section() const { return m_section; }
    // Every call, also with the current section, runs the section change: it keeps the section
    // to return to from Evidence & Sources, stores the last-section preference and, for
    // Preparation, refreshes the preparation reading when it is older than a minute.
    void setSection(AppSection section);
    // True while a preparation reading of this Mac runs.
    [[nodiscard]] bool checkingPreparation() const { return m_checkingPreparation; }
    // The open troubleshooting topic; none shows the topic list.
    [[nodiscard]] const std::optional<QString> &selectedTopic() const { return m_selectedTopic; }
    void setSelectedTopic(const std::optional<QString> &topic);
    [[nodiscard]] bool showingManualEntry() const { return m_showingManualEntry; }
    void setShowingManualEntry(bool showing);
    [[nodiscard]] bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    // The model identifier and macOS version typed in the manual-entry sheet.
    [[nodiscard]] const QString &draftModel() const { return m_draftModel; }
    void setDraftModel(const QString &model);
    [[nodiscard]] const QString &draftOS() const { return m_draftOS; }
    void setDraftOS(const QString &version);
    [[nodiscard]] bool showingMacLibrary() const { return m_showingMacLibrary; }
    void setShowingMacLibrary(bool showing);

    [[nodiscard]] Preferences &preferences() const { return m_preferences; }
    [[nodiscard]] PreflightControlling &preflight() const { return *m_preflight; }

    // --- Reading and assessing ------------------------------------------------------------

    // Reads this Mac again and reassesses it; returns at once. Refused with an announcement
    // while an installer USB is being made.
    void scan();
    // Assesses profile(): loads the engine if needed, chooses the target and rebuilds the
    // planner. An engine failure clears the assessment and the planner, publishes the error
    // text and announces it; the next call tries again.
    void refresh();
    // Takes a preparation reading of this Mac unless the last one is under a minute old or
    // `force` is set; one reading at a time. Also asks the preparation controller to refresh
    // its own readings when forced or when it has no Time Machine reading yet.
    void refreshPreparation(bool force);

    // --- Scenarios, targets and navigation ----------------------------------------------

    // False while an installer USB is being made.
    [[nodiscard]] bool canChangeScenario() const;
    // True when a hand-entered Mac is shown and a reading of this Mac exists.
    [[nodiscard]] bool canReturnToDetected() const;
    // Assesses another target: a major that is one of releases(), remembered for the
    // scenario as the preferences allow. Anything else is ignored.
    void setTarget(std::optional<double> major);
    // Opens the manual-entry sheet filled with the shown Mac's model and macOS version.
    void beginManualEntry();
    // Assesses the typed model and macOS version (trimmed; empty means unknown).
    void applyManual();
    // Returns to the last reading of this Mac.
    void restoreDetected();
    // Follows the verdict's next action: Preparation, Evidence & Sources, or the manual-entry
    // sheet to confirm the Mac's details.
    void go(NextDestination destination);
    // Opens Preparation at the installation area; with `checkUSB`, also checks the connected
    // USB drives for the plan's patcher package.
    void showInstallation(bool checkUSB);
    // Opens Troubleshooting at the topic, when the plan has it; else at the topic list.
    void showTroubleshooting(const std::optional<QString> &topic);
    // Closes the innermost open thing (a sheet, a pending kit copy, the open topic, a section
    // other than Overview); false when nothing was open.
    bool handleEscape();

    // Deletes every saved preparation answer file and reloads the current plan with default
    // answers; returns how many files were deleted. Throws the store's FileError, in which case
    // the files deleted before it stay deleted and the plan is not reloaded.
    qsizetype clearSavedPreparation();
    // How many scenarios have saved preparation answers, and the folder that holds them.
    [[nodiscard]] qsizetype savedScenarioCount() const;
    [[nodiscard]] QString savedPreparationFolder() const;

    // The shown Mac's name for titles: "This Mac" before a reading, "Model identity needs
    // confirmation" for a conflicting identity, else the assessed or read model name in its
    // display form, the model identifier, or "Mac not identified".
    [[nodiscard]] QString displayName() const;
    // The installation guide's route for startup trouble with the current plan: "unknown" without
    // a planner or a route the engine can vouch for, "oclp" when the target needs OpenCore Legacy
    // Patcher, else "silicon" or "intel" by the scenario's architecture.
    [[nodiscard]] QString startupGuideKey() const;
    // That route of the bundled installation guide.
    [[nodiscard]] const InstallationGuide::Route &startupGuideRoute() const;

    // The release of the installed macOS, and of the target.
    [[nodiscard]] std::optional<Release> installedRelease() const;
    [[nodiscard]] std::optional<Release> targetRelease() const;
    // The catalog's reviewed patcher releases in catalog order; empty without an engine.
    [[nodiscard]] QList<ReviewedPatcherRelease> reviewedPatcherReleases() const;
    // The reviewed download offers, the "stable" channel first; empty without an engine.
    [[nodiscard]] QList<PatcherDownloadOffer> reviewedPatcherPackages() const;

    // The scenario's identity: mode, model identifier, macOS version and target joined by "|",
    // "?" for a missing part, the target as its shortest decimal text ("12.0", "10.15").
    [[nodiscard]] static QString scenarioIdentity(bool manual, const HardwareProfile &profile,
                                                  std::optional<double> target);

signals:
    void profileChanged(const std::optional<corbelan::HardwareProfile> &profile);
    void assessmentChanged(const std::optional<corbelan::CompatibilityAssessment> &assessment);
    void modelsChanged(const QList<corbelan::MacModel> &models);
    void releasesChanged(const QList<corbelan::Release> &releases);
    void scanningChanged(bool scanning);
    void engineErrorChanged(const std::optional<QString> &engineError);
    void targetChanged(std::optional<double> target);
    void manualChanged(bool manual);
    void plannerChanged(corbelan::PlannerModel *planner);
    // Any published value of the current planner changed (its own signals say which).
    void plannerContentChanged(corbelan::PlannerModel *planner);
    void plannerErrorChanged(const std::optional<QString> &plannerError);
    void evidenceReturnSectionChanged(corbelan::AppSection section);
    void preparationAreaChanged(corbelan::PreparationArea area);
    void sectionChanged(corbelan::AppSection section);
    void checkingPreparationChanged(bool checking);
    void selectedTopicChanged(const std::optional<QString> &topic);
    void showingManualEntryChanged(bool showing);
    void sidebarCollapsedChanged(bool collapsed);
    void draftModelChanged(const QString &model);
    void draftOSChanged(const QString &version);
    void showingMacLibraryChanged(bool showing);
    // A sentence for assistive technology about something that just happened: the model's own,
    // and the current planner's.
    void announcementRequested(const QString &message);

private:
    void finishReading(qint64 generation, const HardwareProfile &reading);
    void finishPreparationReading(qint64 generation, const PreparationFindings &reading);
    // Assesses with a loaded engine; throws the engine's errors.
    void assessProfile();
    [[nodiscard]] CompatibilityService &loadedEngine();
    [[nodiscard]] std::optional<double> chooseTarget(const std::optional<QString> &key,
                                                     std::optional<double> automatic) const;
    void rebuildPlanner();
    void replacePlanner(std::unique_ptr<PlannerModel> planner);
    [[nodiscard]] bool findingsAreFresh() const;
    [[nodiscard]] std::optional<bool> portability() const;
    [[nodiscard]] bool isCatalogRelease(double major) const;
    // The architecture of the Mac shown: the catalog's for a hand-entered model, the reading's
    // for this Mac.
    [[nodiscard]] std::optional<QString> scenarioArchitecture(const CompatibilityAssessment &assessment) const;

    void publishProfile(const std::optional<HardwareProfile> &profile);
    void publishAssessment(const std::optional<CompatibilityAssessment> &assessment);
    void publishScanning(bool scanning);
    void publishEngineError(const std::optional<QString> &error);
    void publishTarget(std::optional<double> target);
    void publishManual(bool manual);
    void publishPlannerError(const std::optional<QString> &error);
    void publishCheckingPreparation(bool checking);

    Preferences &m_preferences;
    std::shared_ptr<const HardwareScanning> m_hardware;
    std::shared_ptr<const PreparationScanning> m_preparation;
    std::function<std::unique_ptr<CompatibilityService>()> m_makeEngine;
    std::shared_ptr<FilePlannerStore> m_plannerStore;
    std::unique_ptr<PreflightControlling> m_preflight;
    std::shared_ptr<Executor> m_executor;
    std::function<QDateTime()> m_now;
    ScenarioTargets m_targetSelections;

    std::optional<HardwareProfile> m_profile;
    std::optional<CompatibilityAssessment> m_assessment;
    QList<MacModel> m_models;
    QList<Release> m_releases;
    bool m_scanning = false;
    std::optional<QString> m_engineError;
    std::optional<double> m_target;
    bool m_manual = false;
    std::optional<QString> m_plannerError;
    AppSection m_evidenceReturnSection = AppSection::Overview;
    PreparationArea m_preparationArea = PreparationArea::Backup;
    AppSection m_section = AppSection::Overview;
    bool m_checkingPreparation = false;
    std::optional<PreparationFindings> m_findings;
    qint64 m_preparationGeneration = 0;
    std::optional<QString> m_selectedTopic;
    bool m_showingManualEntry = false;
    bool m_sidebarCollapsed = false;
    QString m_draftModel;
    QString m_draftOS;
    bool m_showingMacLibrary = false;

    // The last completed reading of this Mac, kept while a hand-entered Mac is shown.
    std::optional<HardwareProfile> m_detected;
    qint64 m_generation = 0;
    // The target picked in this run for a scenario the engine gives no key.
    std::optional<double> m_transientTarget;
    std::optional<QString> m_scenarioIdentity;
    // The planner is declared after the engine it uses, so it is destroyed first.
    std::unique_ptr<CompatibilityService> m_engine;
    std::unique_ptr<PlannerModel> m_planner;
};

} // namespace corbelan
