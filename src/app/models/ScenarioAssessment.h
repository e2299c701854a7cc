#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/engine/MacModel.h"
#include "compat/engine/Release.h"
#include "compat/engine/ReviewedPatcherRelease.h"
#include "compat/engine/ScenarioTargets.h"
#include "compat/plan/InstallationGuideSnapshot.h"
#include "media/PatcherDownloadOffer.h"
#include "models/AppState.h"
#include "models/PublishedRecord.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CompatibilityService;
class FilePlannerStore;
class MacReading;
class PlannerModel;
class PreflightControlling;
class Preferences;
struct HardwareProfile;

// The verdict for the Mac shown: the compatibility engine and its catalog, the target macOS
// chosen per scenario, the assessment against it and the planner built from it, with the saved
// preparation answers the planner keeps.
//
// The verdict is published as one record (AssessmentState) with one change signal, emitted once
// at the end of each operation that changed it and only when it did; the catalog and the engine
// error have signals of their own. planChanged tells of a new planner (or none) and of every
// change the current planner publishes. Announcements are asked for through
// announcementRequested, the current planner's included.
//
// Main thread only, and so are the engine calls and the answers store's reads and writes. The
// engine is created on first use and kept for the life of this object; the current planner,
// which uses it too, is destroyed before it.
class ScenarioAssessment final : public QObject
{
    Q_OBJECT

public:
    // `shown`, `preferences` and `preflight` must outlive the object. `makeEngine` throws when
    // the knowledge package cannot be loaded.
    ScenarioAssessment(const MacReading &shown, Preferences &preferences,
                       std::function<std::unique_ptr<CompatibilityService>()> makeEngine,
                       std::shared_ptr<FilePlannerStore> plannerStore, PreflightControlling &preflight,
                       QObject *parent = nullptr);
    ~ScenarioAssessment() override;

    // The assessment, the catalog's releases, the target and the planner's failure.
    [[nodiscard]] const AssessmentState &state() const { return m_state.get(); }
    // The verdict for the Mac shown against target(); none while reading, after an engine error
    // and before the first assessment.
    [[nodiscard]] const std::optional<CompatibilityAssessment> &assessment() const { return state().assessment; }
    // The engine's catalog, published once when the engine first loads.
    [[nodiscard]] const QList<MacModel> &models() const { return m_models; }
    // The catalog's releases, newest major first (equal majors keep the catalog's order).
    [[nodiscard]] const QList<Release> &releases() const { return state().releases; }
    // The user-facing description of the last engine failure.
    [[nodiscard]] const std::optional<QString> &engineError() const { return m_engineError; }
    // The engine, once an assessment has loaded it; none before.
    [[nodiscard]] CompatibilityService *engine() const { return m_engine.get(); }
    // The saved preparation answers per scenario.
    [[nodiscard]] const std::shared_ptr<FilePlannerStore> &plannerStore() const { return m_plannerStore; }
    // The target macOS major the assessment was made for.
    [[nodiscard]] std::optional<double> target() const { return state().target; }
    // The planner of the current assessment; none without one or when it could not be built.
    [[nodiscard]] PlannerModel *planner() const { return m_planner.get(); }
    // "Preparation could not be loaded. " and the reason, when the planner could not be built.
    [[nodiscard]] const std::optional<QString> &plannerError() const { return state().plannerError; }

    // Assesses the Mac shown: loads the engine if needed, chooses the target and rebuilds the
    // planner. An engine failure clears the assessment and the planner, publishes the error text
    // and announces it; the next call tries again. False when nothing is shown or it failed.
    bool refresh();
    // Leaves no assessment, planner or engine error, as while this Mac is being read.
    void clear();
    // Makes `major` the target when it is one of releases() and an assessment can be made,
    // remembered for the scenario as the preferences allow; false, with nothing changed,
    // otherwise. Publishes nothing: the caller reassesses, which publishes the target together
    // with its verdict.
    bool selectTarget(std::optional<double> major);
    // Forgets the target picked in this run for a scenario the engine gives no key.
    void forgetTransientTarget() { m_transientTarget.reset(); }
    // Hands the Mac shown's latest preparation reading to the current planner.
    void updatePlannerFindings();

    // How many scenarios have saved preparation answers, and the folder that holds them.
    [[nodiscard]] qsizetype savedScenarioCount() const;
    [[nodiscard]] QString savedPreparationFolder() const;
    // Deletes every saved preparation answer file and reloads the current plan with default
    // answers; returns how many files were deleted. Throws the store's FileError, in which case
    // the files deleted before it stay deleted and the plan is not reloaded.
    qsizetype clearSavedPreparation();

    // The release of the installed macOS, and of the target.
    [[nodiscard]] std::optional<Release> installedRelease() const;
    [[nodiscard]] std::optional<Release> targetRelease() const;
    // The catalog's reviewed patcher releases in catalog order; empty without an engine.
    [[nodiscard]] QList<ReviewedPatcherRelease> reviewedPatcherReleases() const;
    // The reviewed download offers, the "stable" channel first; empty without an engine.
    [[nodiscard]] QList<PatcherDownloadOffer> reviewedPatcherPackages() const;
    // Whether the Mac shown is portable: the catalog's family of its model is a MacBook; unknown
    // for a model the catalog does not list.
    [[nodiscard]] std::optional<bool> portability() const;
    // The same for any reading, by the catalog `models`.
    [[nodiscard]] static std::optional<bool> portability(const std::optional<HardwareProfile> &profile,
                                                         const QList<MacModel> &models);
    // The installation guide's route for startup trouble with the current plan: "unknown" without
    // a planner or a route the engine can vouch for, "oclp" when the target needs OpenCore Legacy
    // Patcher, else "silicon" or "intel" by the scenario's architecture.
    [[nodiscard]] QString startupGuideKey() const;

    // The architecture of the Mac shown: the catalog's for a hand-entered model, the reading's
    // for this Mac.
    [[nodiscard]] std::optional<QString> scenarioArchitecture(const CompatibilityAssessment &assessment) const;
    // Where every planner built from now on asks for the installation-media snapshot.
    void setGuideSnapshotSource(std::function<std::optional<InstallationGuideSnapshot>()> source)
    {
        m_guideSnapshotSource = std::move(source);
    }

    // The scenario's identity: mode, model identifier, macOS version and target joined by "|",
    // "?" for a missing part, the target as its shortest decimal text ("12.0", "10.15").
    [[nodiscard]] static QString scenarioIdentity(bool manual, const HardwareProfile &profile,
                                                  std::optional<double> target);

signals:
    void stateChanged(const corbelan::AssessmentState &state);
    void modelsChanged(const QList<corbelan::MacModel> &models);
    void engineErrorChanged(const std::optional<QString> &engineError);
    // The planner was replaced (also by none), or the current one published a change of one of
    // its families.
    void planChanged(corbelan::PlannerModel *planner);
    void announcementRequested(const QString &message);

private:
    // Assesses with a loaded engine; throws the engine's errors.
    void assessProfile();
    [[nodiscard]] CompatibilityService &loadedEngine();
    [[nodiscard]] std::optional<double> chooseTarget(const std::optional<QString> &key,
                                                     std::optional<double> automatic) const;
    void rebuildPlanner();
    void replacePlanner(std::unique_ptr<PlannerModel> planner);
    [[nodiscard]] bool isCatalogRelease(double major) const;

    void publishState();
    void publishEngineError(const std::optional<QString> &error);

    const MacReading &m_shown;
    Preferences &m_preferences;
    std::function<std::unique_ptr<CompatibilityService>()> m_makeEngine;
    std::shared_ptr<FilePlannerStore> m_plannerStore;
    PreflightControlling &m_preflight;
    ScenarioTargets m_targetSelections;

    PublishedRecord<AssessmentState> m_state;
    QList<MacModel> m_models;
    std::optional<QString> m_engineError;
    // The target picked in this run for a scenario the engine gives no key.
    std::optional<double> m_transientTarget;
    std::optional<QString> m_scenarioIdentity;
    std::function<std::optional<InstallationGuideSnapshot>()> m_guideSnapshotSource;
    // The planner is declared after the engine it uses, so it is destroyed first.
    std::unique_ptr<CompatibilityService> m_engine;
    std::unique_ptr<PlannerModel> m_planner;
};

} // namespace corbelan
