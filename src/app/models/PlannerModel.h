#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/plan/InstallationGuideSnapshot.h"
#include "compat/plan/PlannerEnvironment.h"
#include "compat/plan/UpgradePlan.h"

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
// Each published value has a getter and a change signal carrying the new value, emitted on every
// assignment, also of an equal value. Main thread only; the engine and the store are called
// synchronously.
class PlannerModel final : public QObject
{
    Q_OBJECT

public:
    enum class SaveState { Idle, Saved, SessionOnly, Failed };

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

    // The review keys under which the user reviewed the installation guidance, completed the
    // OpenCore hand-off and reviewed the offline-recovery notes. A review counts only while its
    // key equals the current one; the keys live for the session and are never saved.
    [[nodiscard]] const std::optional<QString> &installationReviewedFor() const { return m_installationReviewedFor; }
    [[nodiscard]] const std::optional<QString> &handoffReviewedFor() const { return m_handoffReviewedFor; }
    [[nodiscard]] const std::optional<QString> &offlineReviewedFor() const { return m_offlineReviewedFor; }
    void setInstallationReviewedFor(const std::optional<QString> &key);
    void setHandoffReviewedFor(const std::optional<QString> &key);
    void setOfflineReviewedFor(const std::optional<QString> &key);

    [[nodiscard]] const GuideSnapshotSource &guideSnapshot() const { return m_guideSnapshot; }
    void setGuideSnapshot(GuideSnapshotSource source);

    // --- The phone plan -------------------------------------------------------------------

    static constexpr const char *kPreparingShareError = "Could not prepare sharing. Use Save a Copy or try again. ";
    static constexpr const char *kOpeningShareStatus = "Opening sharing options…";
    static constexpr const char *kCreateError = "Could not create the phone plan: ";
    static constexpr const char *kSaveError = "Could not save the phone plan: ";
    static constexpr const char *kSavedAnnouncement = "Phone plan saved.";

    // Progress of the share picker; the last share's or export's error; the last saved copy,
    // forgotten whenever the plan changes.
    [[nodiscard]] const std::optional<QString> &shareStatus() const { return m_shareStatus; }
    [[nodiscard]] const std::optional<QString> &exportError() const { return m_exportError; }
    [[nodiscard]] const std::optional<QUrl> &exportedURL() const { return m_exportedURL; }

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

    // The program's defaults are the desktop menu picker and a save dialog.
    void setSharePickerFactory(SharePickerFactory factory) { m_sharePicker = std::move(factory); }
    void setSaveLocationChooser(SaveLocationChooser chooser) { m_saveChooser = std::move(chooser); }

signals:
    void documentChanged(const corbelan::UpgradePlan &document);
    void saveStatusChanged(const QString &saveStatus);
    void saveStateChanged(corbelan::PlannerModel::SaveState saveState);
    void noticeChanged(const std::optional<QString> &notice);
    void errorChanged(const std::optional<QString> &error);
    void shareStatusChanged(const std::optional<QString> &shareStatus);
    void exportErrorChanged(const std::optional<QString> &exportError);
    void exportedURLChanged(const std::optional<QUrl> &exportedURL);
    void installationReviewedForChanged(const std::optional<QString> &key);
    void handoffReviewedForChanged(const std::optional<QString> &key);
    void offlineReviewedForChanged(const std::optional<QString> &key);
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    void update(const PlannerProgress &progress);

    void publishDocument(UpgradePlan document);
    void publishSaveStatus(const QString &status);
    void publishSaveState(SaveState state);
    void publishNotice(const std::optional<QString> &notice);
    void publishError(const std::optional<QString> &error);
    void publishShareStatus(const std::optional<QString> &status);
    void publishExportError(const std::optional<QString> &error);
    void publishExportedURL(const std::optional<QUrl> &url);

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
    std::optional<QString> m_shareStatus;
    std::optional<QString> m_exportError;
    std::optional<QUrl> m_exportedURL;
    std::optional<QString> m_installationReviewedFor;
    std::optional<QString> m_handoffReviewedFor;
    std::optional<QString> m_offlineReviewedFor;
    SharePickerFactory m_sharePicker;
    SaveLocationChooser m_saveChooser;
};

} // namespace corbelan
