#pragma once

#include "compat/advice/VerdictPresentation.h"
#include "compat/engine/CompatibilityAssessment.h"
#include "compat/engine/Release.h"
#include "compat/plan/InstallationGuide.h"
#include "compat/plan/InstallationGuideSnapshot.h"
#include "health/PerformanceSession.h"
#include "kit/OfflineKit.h"
#include "kit/RecoveryUSBReport.h"
#include "models/AppModelServices.h"
#include "models/AppSection.h"
#include "models/MacReading.h"
#include "models/NavigationState.h"
#include "models/PlannerModel.h"
#include "models/ScenarioAssessment.h"
#include "system/HardwareProfile.h"
#include "system/PatchedMacReport.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

class HealthModel;
class Preferences;
class PreflightModel;
class SavedMacsModel;

// The model behind the main window, the one object its screens reach. It owns three parts, each
// with its own published values, signals and rules:
//   reading()     the Mac shown and the readings of this Mac (MacReading);
//   scenario()    the engine, its catalog, the target per scenario, the assessment and the
//                 planner (ScenarioAssessment);
//   navigation()  the section, preparation area, open topic, sheets, sidebar and manual-entry
//                 drafts (NavigationState);
//   library()     the saved Macs, the maintenance journal and their exports (SavedMacsModel).
// Here are the operations that cross the parts (reading this Mac, switching scenarios, the
// navigation that depends on the plan, Escape) and the preparation controller. The screens
// follow the parts' state families through the forwards here: mac() with macChanged,
// assessmentState() with assessmentStateChanged, and planChanged for a new planner or any change
// the current one publishes; each forwarded signal fires right after its part's. The navigation
// family is followed on its part (NavigationState::stateChanged). Everything else is read on its
// part.
//
// Main thread only; the parts state their own threading and generation rules. Announcements are
// emitted as announcementRequested, the parts' and the current planner's included: the model
// shows nothing itself, the application delegate passes them on.
class AppModel final : public QObject
{
    Q_OBJECT

public:
    // Points the diagnostics log at its file and starts the first reading of this Mac.
    // `preferences` must outlive the model.
    AppModel(Preferences &preferences, AppModelServices services, QObject *parent = nullptr);
    ~AppModel() override;

    // --- The parts ------------------------------------------------------------------------

    [[nodiscard]] MacReading &reading() const { return *m_reading; }
    [[nodiscard]] ScenarioAssessment &scenario() const { return *m_scenario; }
    [[nodiscard]] NavigationState &navigation() const { return *m_navigation; }
    [[nodiscard]] SavedMacsModel &library() const { return *m_library; }
    [[nodiscard]] Preferences &preferences() const { return m_preferences; }
    // The preparation controller: the long operations of the preparation side.
    [[nodiscard]] PreflightModel &preflight() const { return *m_preflight; }

    // --- Forwarded for the screens (see the parts for their meaning) ------------------------

    [[nodiscard]] const MacState &mac() const { return m_reading->state(); }
    [[nodiscard]] const AssessmentState &assessmentState() const { return m_scenario->state(); }
    [[nodiscard]] const std::optional<HardwareProfile> &profile() const { return m_reading->profile(); }
    [[nodiscard]] bool manual() const { return m_reading->manual(); }
    [[nodiscard]] bool scanning() const { return m_reading->scanning(); }
    [[nodiscard]] const std::optional<CompatibilityAssessment> &assessment() const { return m_scenario->assessment(); }
    [[nodiscard]] const QList<Release> &releases() const { return m_scenario->releases(); }
    [[nodiscard]] std::optional<double> target() const { return m_scenario->target(); }
    [[nodiscard]] PlannerModel *planner() const { return m_scenario->planner(); }
    [[nodiscard]] const std::optional<QString> &plannerError() const { return m_scenario->plannerError(); }
    [[nodiscard]] std::optional<Release> installedRelease() const { return m_scenario->installedRelease(); }
    [[nodiscard]] const std::optional<QString> &selectedTopic() const { return m_navigation->selectedTopic(); }
    void setSelectedTopic(const std::optional<QString> &topic) { m_navigation->setSelectedTopic(topic); }
    [[nodiscard]] AppSection evidenceReturnSection() const { return m_navigation->evidenceReturnSection(); }
    void setShowingMacLibrary(bool showing) { m_navigation->setShowingMacLibrary(showing); }

    // --- Reading and assessing ------------------------------------------------------------

    // Reads this Mac again and reassesses it; returns at once. Refused with an announcement
    // while an installer USB is being made.
    void scan();
    // Assesses the Mac shown (see ScenarioAssessment::refresh) and, while Preparation is shown,
    // keeps its preparation reading fresh.
    void refresh();
    // Takes a preparation reading of this Mac unless the last one is under a minute old or
    // `force` is set; one reading at a time. Also asks the preparation controller to refresh
    // its own readings when forced or when it has no Time Machine reading yet.
    void refreshPreparation(bool force);

    // --- Scenarios, targets and navigation ----------------------------------------------

    // False while an installer USB is being made.
    [[nodiscard]] bool canChangeScenario() const;
    // True when a hand-entered Mac is shown and a reading of this Mac exists.
    [[nodiscard]] bool canReturnToDetected() const { return m_reading->canReturnToDetected(); }
    // Assesses another target: a major that is one of releases(), remembered for the
    // scenario as the preferences allow; closes the open topic. Anything else is ignored.
    void setTarget(std::optional<double> major);
    // Opens the manual-entry sheet filled with the shown Mac's model and macOS version.
    void beginManualEntry();
    // Assesses the typed model and macOS version (trimmed; empty means unknown).
    void applyManual();
    // Returns to the last reading of this Mac.
    void restoreDetected();
    // Selects a section (see NavigationState::setSection); selecting Preparation also
    // refreshes the preparation reading when it is older than a minute.
    void setSection(AppSection section) { m_navigation->setSection(section); }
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

    // --- Saved preparation ----------------------------------------------------------------

    [[nodiscard]] qsizetype savedScenarioCount() const { return m_scenario->savedScenarioCount(); }
    [[nodiscard]] QString savedPreparationFolder() const { return m_scenario->savedPreparationFolder(); }
    // See ScenarioAssessment::clearSavedPreparation; throws the store's FileError.
    qsizetype clearSavedPreparation() { return m_scenario->clearSavedPreparation(); }

    // --- Titles and guides ----------------------------------------------------------------

    // The shown Mac's name for titles: "This Mac" before a reading, "Model identity needs
    // confirmation" for a conflicting identity, else the assessed or read model name in its
    // display form, the model identifier, or "Mac not identified".
    [[nodiscard]] QString displayName() const;
    // The installation guide's route key for startup trouble with the current plan, and that
    // route of the bundled guide.
    [[nodiscard]] QString startupGuideKey() const { return m_scenario->startupGuideKey(); }
    [[nodiscard]] const InstallationGuide::Route &startupGuideRoute() const;

    // --- Installation guide, USB and recovery-kit context (AppModelInstallationContext.cpp) ---
    // Computed from the current plan and the preparation controller's readings on each call.

    // The installation guide's route for the current plan: "unknown" without a planner or a route
    // the engine vouches for; "installed" or "postInstall" on the target; "oclp" when OpenCore is
    // needed; "appleUpgrade" for a supported upgrade with no matching installer USB; else
    // "silicon" or "intel" by the scenario's architecture.
    [[nodiscard]] QString installationGuideKey() const;
    // The connected drive that holds the installer for the plan (and, where the route needs it,
    // its verified kit); a drive with kit files but no installer never matches. None without a
    // planner or such a drive.
    [[nodiscard]] std::optional<RecoveryUSBReport> matchingInstallerUSB() const;
    // What the installation guide is told about the media: the matching drive's installer, EFI
    // and OpenCore evidence, and whether the plan's patcher package is at hand. None without a
    // planner.
    [[nodiscard]] std::optional<InstallationGuideSnapshot> installationGuideSnapshot() const;
    // The inputs a recovery kit is written from, with the plan's offer and its saved package;
    // none without a planner or when the phone plan cannot be made (the caller says so).
    [[nodiscard]] std::optional<OfflineKit::Context> recoveryKitContext(
        const std::optional<PatcherDownloadOffer> &offer, const std::optional<PatcherDownloadRecord> &saved) const;

    // --- Health and support ----------------------------------------------------------------

    // The health model, created on first use and kept; none when the services have no health
    // side. The app model tells it whether Health is the selected section.
    [[nodiscard]] HealthModel *health();
    // The health model if it exists already; never creates it.
    [[nodiscard]] HealthModel *existingHealth() const { return m_health.get(); }
    // This Mac for a new recording; the identity only for a reading of this Mac.
    [[nodiscard]] SessionContext healthContext() const;
    // Whether the assessed Mac runs a release newer than the newest Apple supports for it; none
    // without the installed release or the catalog's ceiling.
    [[nodiscard]] static std::optional<bool> unsupportedOS(const CompatibilityAssessment &assessment);
    // What the patched-Mac report needs; none for a hand-entered Mac or before a reading.
    [[nodiscard]] std::optional<PatchedMacReport::Facts> patchedMacFacts() const;
    // A long operation runs that must not be interrupted (installer USB, Apple's installer,
    // recovery kit, patcher download).
    [[nodiscard]] bool hasActiveOperation() const;
    // The support text: program, system, assessment and patcher lines, then recent activity.
    [[nodiscard]] QString diagnosticsReport() const;
    // Puts the support text on the clipboard and announces it.
    void copyDiagnostics();

signals:
    void macChanged(const corbelan::MacState &mac);
    void assessmentStateChanged(const corbelan::AssessmentState &state);
    // The planner was replaced (also by none), or the current one published a change of one of
    // its families.
    void planChanged(corbelan::PlannerModel *planner);
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    void forwardSignals();
    void openManualEntry(bool confirmingDetails);
    void finishReading();
    void makeHealth();

    Preferences &m_preferences;
    // Declared before the parts that use it, so it outlives them.
    std::unique_ptr<PreflightModel> m_preflight;
    std::unique_ptr<MacReading> m_reading;
    std::unique_ptr<NavigationState> m_navigation;
    // Reads the Mac shown from m_reading, so it is declared after it and destroyed first.
    std::unique_ptr<ScenarioAssessment> m_scenario;
    // Calls into the parts above, so it is destroyed first.
    std::unique_ptr<SavedMacsModel> m_library;
    // What makeHealth and the support report need of the services.
    std::function<HealthModelServices()> m_makeHealthServices;
    std::function<std::optional<QString>(const QString &, const QString &)> m_chooseExportFile;
    QString m_programDescription;
    std::optional<QString> m_kitAppBundle;
    std::optional<QString> m_kitAppVersion;
    QString m_operatingSystem;
    qint64 m_logicalCores = 0;
    quint64 m_physicalMemory = 0;
    std::function<bool()> m_isVirtualMachine;
    // Destroyed first: its context provider asks this model.
    std::unique_ptr<HealthModel> m_health;
};

} // namespace corbelan
