#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/plan/InstallationGuideSnapshot.h"
#include "compat/plan/PlannerEnvironment.h"
#include "compat/plan/UpgradePlan.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CompatibilityService;
class PlannerProgressStoring;
struct HardwareProfile;
struct PreparationFindings;

// The upgrade plan of one scenario and the user's checklist answers in it. The answers live only
// inside the plan: every change of an answer asks the engine for a new plan, whose copy of the
// answers is then the one kept and saved through the store. One instance per scenario; the app
// model builds a new one whenever the assessment changes.
//
// Each published value has a getter and a change signal carrying the new value, emitted on every
// assignment, also of an equal value. Main thread only; the engine and the store are called
// synchronously.
class PlannerModel final : public QObject
{
    Q_OBJECT

public:
    enum class SaveState { Idle, Saved, SessionOnly, Failed };

    // Answers the installation-media state to put into the phone plan; none when unknown.
    using GuideSnapshotSource = std::function<std::optional<InstallationGuideSnapshot>()>;

    static constexpr const char *kRestoredStatus = "Saved preparation restored on this Mac.";
    static constexpr const char *kUnsavedStatus = "Your answers save on this Mac as you make them.";
    static constexpr const char *kNoKeyNotice =
        "The model or macOS version is unconfirmed, so answers for this scenario aren’t saved.";
    static constexpr const char *kChangedFieldsNotice =
        "Unrecognized saved fields were ignored. Review your confirmations.";
    static constexpr const char *kNoKeyStatus = "Not saved: the model or macOS version is unconfirmed.";
    static constexpr const char *kSavedStatus = "Saved";
    static constexpr const char *kFailedStatus = "Progress has not been saved.";
    static constexpr const char *kFailedErrorPrefix = "Could not save preparation: ";
    static constexpr const char *kPreservedNotice =
        "New progress saved. The unreadable previous file was preserved alongside it.";

    // Plans once with empty answers to learn the scenario, loads the saved answers of that
    // scenario from `store`, and plans again with them. The findings count only for a Mac that
    // was read (`manual` false). Saves nothing. Throws the engine's error (an Error whose
    // message is the user-facing text). `engine` must outlive the model.
    PlannerModel(const CompatibilityAssessment &assessment, const HardwareProfile &profile, bool manual,
                 std::shared_ptr<PlannerProgressStoring> store, CompatibilityService &engine,
                 const std::optional<PreparationFindings> &findings, QObject *parent = nullptr);
    ~PlannerModel() override;

    [[nodiscard]] const QUuid &id() const { return m_id; }
    [[nodiscard]] const CompatibilityAssessment &assessment() const { return m_assessment; }
    [[nodiscard]] const PlannerEnvironment &environment() const { return m_environment; }

    // The current plan; its progress is the only copy of the answers.
    [[nodiscard]] const UpgradePlan &document() const { return m_document; }
    // The one-line save status shown under the checklist.
    [[nodiscard]] const QString &saveStatus() const { return m_saveStatus; }
    [[nodiscard]] SaveState saveState() const { return m_saveState; }
    // About the restored answers; set at creation and by a save that kept an unreadable file.
    [[nodiscard]] const std::optional<QString> &notice() const { return m_notice; }
    // The last failed replan or save; cleared only by a save the store accepted.
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }

    // Whether the task is confirmed; false for a task without an answer.
    [[nodiscard]] bool isChecked(const QString &taskId) const;
    // Changes one answer, replans and saves. An engine failure keeps the previous answers.
    void setCheck(const QString &taskId, bool checked);
    // The user says restored answers still apply: clears the review flag, replans and saves.
    void reviewSavedConfirmations();
    // New preparation readings of this Mac (ignored for a hand-entered Mac); replans without
    // saving, since the answers did not change.
    void setFindings(const std::optional<PreparationFindings> &findings);
    // Writes the answers for the plan's scenario and reports the outcome in the save texts; a
    // failure is also announced through announcementRequested.
    void save();

    [[nodiscard]] const GuideSnapshotSource &guideSnapshot() const { return m_guideSnapshot; }
    void setGuideSnapshot(GuideSnapshotSource source);

signals:
    void documentChanged(const corbelan::UpgradePlan &document);
    void saveStatusChanged(const QString &saveStatus);
    void saveStateChanged(corbelan::PlannerModel::SaveState saveState);
    void noticeChanged(const std::optional<QString> &notice);
    void errorChanged(const std::optional<QString> &error);
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    void update(const PlannerProgress &progress);

    void publishDocument(UpgradePlan document);
    void publishSaveStatus(const QString &status);
    void publishSaveState(SaveState state);
    void publishNotice(const std::optional<QString> &notice);
    void publishError(const std::optional<QString> &error);

    QUuid m_id;
    CompatibilityAssessment m_assessment;
    CompatibilityService &m_engine;
    std::shared_ptr<PlannerProgressStoring> m_store;
    PlannerEnvironment m_environment;
    UpgradePlan m_document;
    QString m_saveStatus;
    SaveState m_saveState = SaveState::Idle;
    std::optional<QString> m_notice;
    std::optional<QString> m_error;
    GuideSnapshotSource m_guideSnapshot;
};

} // namespace corbelan
