#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/plan/InstallationGuideSnapshot.h"
#include "compat/plan/PlannerEnvironment.h"
#include "compat/plan/UpgradePlan.h"
#include "models/PlannerState.h"
#include "models/PublishedRecord.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corbelan {

class CompatibilityService;
class PlannerProgressStoring;
class SharePicking;
struct HardwareProfile;
struct PreparationFindings;

// The upgrade plan of one scenario and the user's checklist answers in it. The answers live only
// inside the plan: every change of an answer asks the engine for a new plan, whose copy of the
// answers is then the one kept and saved through the store. One instance per scenario; the app
// model builds a new one whenever the assessment changes.
//
// The state is published as two records, the plan (PlanState) and its files (PlanFileState),
// each with one change signal emitted once at the end of an operation that changed it and only
// when it did. Main thread only; the engine and the store are called synchronously.
class PlannerModel final : public QObject
{
    Q_OBJECT

public:
    using SaveState = corbelan::SaveState;

    // What the save panel of the phone plan shows.
    struct SaveRequest
    {
        QString title;
        QString prompt;
        QString message;
        QString suggestedName;
    };
    // Asks the user where to save; answers the chosen path, or nothing on Cancel. May answer
    // later, on the main thread.
    using SaveLocationChooser =
        std::function<void(const SaveRequest &request, std::function<void(std::optional<QString> path)> answer)>;
    using SharePickerFactory = std::function<std::unique_ptr<SharePicking>()>;

    // Answers the installation-media state to put into the phone plan; none when unknown.
    using GuideSnapshotSource = std::function<std::optional<InstallationGuideSnapshot>()>;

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

    // The plan, its notices and the session's review keys; and the saved answers and the phone
    // plan's files. See PlannerState.h for each field.
    [[nodiscard]] const PlanState &planState() const { return m_plan.get(); }
    [[nodiscard]] const PlanFileState &fileState() const { return m_files.get(); }

    [[nodiscard]] const UpgradePlan &document() const { return planState().document; }
    [[nodiscard]] const QString &saveStatus() const { return fileState().saveStatus; }
    [[nodiscard]] SaveState saveState() const { return fileState().saveState; }
    [[nodiscard]] const std::optional<QString> &notice() const { return planState().notice; }
    [[nodiscard]] const std::optional<QString> &error() const { return planState().error; }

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

    // The review keys under which the user reviewed the installation guidance, completed the
    // OpenCore hand-off and reviewed the offline-recovery notes. A review counts only while its
    // key equals the current one; the keys live for the session and are never saved.
    [[nodiscard]] const std::optional<QString> &installationReviewedFor() const
    {
        return planState().installationReviewedFor;
    }
    [[nodiscard]] const std::optional<QString> &handoffReviewedFor() const { return planState().handoffReviewedFor; }
    [[nodiscard]] const std::optional<QString> &offlineReviewedFor() const { return planState().offlineReviewedFor; }
    void setInstallationReviewedFor(const std::optional<QString> &key);
    void setHandoffReviewedFor(const std::optional<QString> &key);
    void setOfflineReviewedFor(const std::optional<QString> &key);

    [[nodiscard]] const GuideSnapshotSource &guideSnapshot() const { return m_guideSnapshot; }
    void setGuideSnapshot(GuideSnapshotSource source);

    // --- The phone plan -------------------------------------------------------------------

    // Progress of the share picker; the last share's or export's error; the last saved copy,
    // forgotten whenever the plan changes.
    [[nodiscard]] const std::optional<QString> &shareStatus() const { return fileState().shareStatus; }
    [[nodiscard]] const std::optional<QString> &exportError() const { return fileState().exportError; }
    [[nodiscard]] const std::optional<QUrl> &exportedURL() const { return fileState().exportedURL; }

    // "Tessary-<model>-<target>.html": the model identifier (or "Unknown-Mac") with everything
    // but letters, digits, comma, "_" and "-" made "_" and cut to 80 characters, the target
    // name with everything but letters, digits, "_" and "-" made "_".
    [[nodiscard]] QString suggestedFileName() const;
    [[nodiscard]] static QString fileNameFor(const std::optional<QString> &modelId, const QString &targetName);
    // The phone plan page of the current answers, stamped with the current time and the
    // installation-media state. Throws the engine's error.
    [[nodiscard]] QString phoneHTML() const;
    // Writes the page into a new private share folder and opens the share picker next to
    // `anchor` (without one, next to the active window; nothing without a window).
    void sharePlan(QWidget *anchor = nullptr);
    // Asks where to save a copy of the page and writes it there.
    void exportPlan();
    // Drops the last word about the phone copy and the saved page (the person moved on to
    // something else); the saved page's link stays.
    void dismissShareStatus();

    // The program's defaults are the desktop menu picker and a save dialog.
    void setSharePickerFactory(SharePickerFactory factory) { m_sharePicker = std::move(factory); }
    void setSaveLocationChooser(SaveLocationChooser chooser) { m_saveChooser = std::move(chooser); }

signals:
    void planStateChanged(const corbelan::PlanState &state);
    void fileStateChanged(const corbelan::PlanFileState &state);
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    void update(const PlannerProgress &progress);
    // Takes a new plan of the same answers; the saved copy of the old one is forgotten.
    void replacePlan(UpgradePlan document);
    // Emits the change signal of each family that changed, the plan's first.
    void publish();
    // Publishes, then asks for `message` to be announced.
    void publishAndAnnounce(const QString &message);

    QUuid m_id;
    CompatibilityAssessment m_assessment;
    CompatibilityService &m_engine;
    std::shared_ptr<PlannerProgressStoring> m_store;
    PlannerEnvironment m_environment;
    PublishedRecord<PlanState> m_plan;
    PublishedRecord<PlanFileState> m_files;
    GuideSnapshotSource m_guideSnapshot;
    SharePickerFactory m_sharePicker;
    SaveLocationChooser m_saveChooser;
};

} // namespace corbelan
