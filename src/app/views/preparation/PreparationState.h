#pragma once

#include "compat/engine/CompatibilityAssessment.h"
#include "compat/plan/UpgradePlan.h"
#include "kit/RecoveryKitFolderReport.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBProgress.h"
#include "kit/RecoveryUSBReport.h"
#include "kit/RecoveryUSBSummary.h"
#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherStatus.h"
#include "models/KitOperation.h"
#include "models/PreparationArea.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"
#include "views/common/ControlAnswer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace corbelan {

class PlannerModel;
class PreflightModel;

// Everything the Preparation screen shows, taken from the app, planner and preparation models at
// one moment: the screen's one snapshot. The screen keeps nothing else but its view state, and
// draws again only when a new snapshot differs from the last. Work in progress is carried by its
// controls only (controlsOf): the widgets that show its live values follow the models themselves.
struct PreparationInputs
{
    CompatibilityAssessment assessment;
    UpgradePlan document;
    bool manual = false;
    std::optional<TimeMachineStatus> timeMachine;
    std::optional<QString> backupMessage;
    // Why Software Update could not be opened, after it was asked for.
    std::optional<QString> softwareUpdateMessage;
    bool startingBackup = false;
    bool verifyingRecoveryUSB = false;
    std::optional<StorageInventory> storage;
    std::optional<RecoveryUSBScan> recoveryUSB;
    // The scan before, while the next one is owed or runs: its drives stay on show meanwhile.
    std::optional<RecoveryUSBScan> recheckedUSB;
    QList<LocalInstaller> installers;
    std::optional<QList<AppleFullInstaller>> appleInstallers;
    // Apple's list is being loaded; Apple's full installer is being fetched or verified.
    bool checkingAppleInstallers = false;
    bool fetchingAppleInstaller = false;
    // Why Apple's list could not be read, when it could not.
    std::optional<QString> appleInstallerError;
    std::optional<RecoveryKitFolderReport> savedLocalKit;
    std::optional<KitOperation> kitOperation;
    // Kit copy destinations found on all connected drives.
    QList<RecoveryToolsVolumeSelection> usbDestinations;
    // A verified patcher package of the reviewed offer is saved.
    bool hasSavedPackage = false;
    qint64 installerCreationRevision = 0;
    // Review keys under which the user reviewed the installation guidance and completed the
    // OpenCore hand-off; session only.
    std::optional<QString> installationReviewedFor;
    std::optional<QString> handoffReviewedFor;
    // The controller's clock to the minute: relative dates need no finer, and a snapshot taken a
    // second later is equal.
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The review key of the offline-recovery notes; session only.
    std::optional<QString> offlineReviewedFor;
    // The verified package saved for the reviewed offer.
    std::optional<PatcherDownloadRecord> savedPackage;
    // The remembered folder kit is being checked; what that check or a restore said.
    bool checkingLocalKit = false;
    std::optional<QString> localKitMessage;
    std::optional<QString> kitError;
    // The patcher package download and the offer version its state belongs to.
    PatcherDownloader::State download;
    std::optional<QString> downloadVersion;
    // The phone copy's progress, the saved HTML copy and the last share or save error.
    std::optional<QString> shareStatus;
    std::optional<QUrl> exportedURL;
    std::optional<QString> exportError;
    // The live patcher reading of this Mac; the sections hide it for a hand-entered Mac.
    std::optional<PatcherStatus> patcher;
    // This Mac's macOS version and build, from its reading.
    std::optional<QString> osVersion;
    std::optional<QString> osBuild;
    std::optional<QString> releaseCheck;
    std::optional<QUrl> newerReleasePage;
    bool checkingReleases = false;
    // The preparation scan of this Mac runs.
    bool scanning = false;
    // The folder the last kit job wrote or checked.
    std::optional<QString> kitFolder;
    // The installation guide's route key of the plan.
    QString guideKey = QStringLiteral("unknown");
    // The label of the verdict, the pane's subtitle.
    QString verdictLabel;
    std::optional<QString> plannerNotice;
    std::optional<QString> plannerError;
    bool saveIdle = true;
    bool saved = false;
    QString saveStatus;

    // The planner's and the controller's values, the Mac's among them as the plan was made for
    // it; what only the app model knows (the guide key, the verdict label) is the caller's to add.
    [[nodiscard]] static PreparationInputs from(const PlannerModel &planner, const PreflightModel &preflight);

    // A patcher package is being downloaded or verified.
    [[nodiscard]] bool isDownloading() const
    {
        return download.phase == PatcherDownloader::State::Phase::Downloading
               || download.phase == PatcherDownloader::State::Phase::Verifying;
    }
    // The package is being transferred, not yet verified: only then can it be cancelled.
    [[nodiscard]] bool downloadTransferring() const
    {
        return download.phase == PatcherDownloader::State::Phase::Downloading;
    }
    // The patcher is installed on this Mac.
    [[nodiscard]] bool patcherInstalled() const { return patcher && patcher->isInstalled(); }
    // A recovery-kit job runs.
    [[nodiscard]] bool savingKit() const { return kitOperation && kitOperation->isRunning(); }

    bool operator==(const PreparationInputs &) const = default;
};

// What the Preparation screen keeps across its redraws: the jump request, the disclosures, the
// sheets it shows and the Apple installer version picked among the alternates; all start closed.
struct PreparationViewState
{
    std::optional<QString> jumpTarget;
    int jumpRequest = 0;
    bool appleOptionsExpanded = false;
    bool showingInstallGuide = false;
    bool showingOpenCoreSteps = false;
    // The pane is shorter than the full installation area needs.
    bool compact = false;
    bool offlineDetailsExpanded = false;
    bool oclpDetailsExpanded = false;
    bool afterInstallExpanded = false;
    bool usbAlternativeExpanded = false;
    std::optional<QString> selectedAppleVersion;
    bool journeyDetailsExpanded = false;
    bool preparationStepsExpanded = false;
    bool kitContentsExpanded = false;
    // One flag for both offline-recovery disclosures; they never show at the same time.
    bool recoveryDetailsExpanded = false;
    // The last answer of a control that shows a folder, until that control is used again.
    std::optional<ControlAnswer> answer;
    // The drive picked in the connected-USB panel; the recovery area describes the drive shown there.
    std::optional<QString> pickedUSBDrive;

    bool operator==(const PreparationViewState &) const = default;
};

// Everything the Preparation screen derives from its inputs: route, drives, kit destination,
// review rules and area states. Pure; every member is recomputed on each call.
class PreparationState final
{
public:
    enum class Route { Official, Downgrade, OpenCore, OfficialOnTarget, OpenCoreOnTarget, Unconfirmed };
    enum class AreaState { Reviewed, Optional, FilesFound, Ready, NeedsAttention, ReviewNeeded, NotChecked };

    struct KitDestination
    {
        RecoveryUSBReport drive;
        RecoveryUSBSummary summary;
        RecoveryToolsVolumeSelection destination;
    };

    explicit PreparationState(PreparationInputs inputs)
        : m_in(std::move(inputs))
    {
    }

    [[nodiscard]] const PreparationInputs &inputs() const { return m_in; }

    [[nodiscard]] Route route() const;
    [[nodiscard]] bool reportedHardware() const;
    [[nodiscard]] bool needsOpenCore() const { return m_in.assessment.requiresOpenCore(); }
    // The patcher offer of the shown Mac: only for its reported hardware.
    [[nodiscard]] std::optional<PatcherDownloadOffer> reviewedOffer() const;
    [[nodiscard]] RecoveryUSBProgress usbProgress() const;
    [[nodiscard]] std::optional<RecoveryUSBReport> installationDrive() const;
    [[nodiscard]] std::optional<RecoveryUSBSummary> followedUSB() const;
    [[nodiscard]] std::optional<KitDestination> kitDestination() const;
    // The drive the connected-USB panel shows among two or more listed drives (a running job's, the
    // one picked, else the first that may be changed); none with fewer, where every screen speaks of
    // the same drive anyway.
    [[nodiscard]] std::optional<RecoveryUSBReport> shownOfSeveralDrives(const std::optional<QString> &picked) const;
    // What the panel says of `drive` for this plan, and how far the drive has come.
    [[nodiscard]] RecoveryUSBSummary usbSummary(const RecoveryUSBReport &drive) const;
    [[nodiscard]] RecoveryUSBProgress progressOf(const RecoveryUSBReport &drive) const;
    [[nodiscard]] std::optional<qint64> targetInstallerSize() const;
    [[nodiscard]] const DetectedPreparationRow *detected(const QString &id) const;
    [[nodiscard]] const PreparationTask *task(const QString &id) const;
    // The answer counts only while the plan's saved answers need no review.
    [[nodiscard]] bool confirmed(const QString &id) const;
    [[nodiscard]] QString reviewKey() const;
    [[nodiscard]] bool canReviewInstallation() const;
    [[nodiscard]] bool addOpenCoreFirst() const;
    [[nodiscard]] AreaState state(PreparationArea area) const;

    // The area a jump to a row or step identifier selects; identifiers compare exactly.
    [[nodiscard]] static PreparationArea areaForJump(const QString &id);
    // Selects the area of `id`, opens what must be drawn for the row to be there (the Apple
    // alternates, the installer-USB steps) and raises the jump request.
    void jump(const QString &id, PreparationArea &selected, PreparationViewState &view) const;
    // The area `offset` places away from `selected`; none beyond either end.
    [[nodiscard]] static std::optional<PreparationArea> moveArea(PreparationArea selected, int offset);
    // The highlight value a row or step with identifier `id` receives.
    [[nodiscard]] static int anchor(const PreparationViewState &view, const QString &id);

    [[nodiscard]] static QString text(AreaState state);

private:
    [[nodiscard]] QList<RecoveryUSBReport> drives() const;
    [[nodiscard]] std::optional<QString> offerVersion() const;

    PreparationInputs m_in;
};

} // namespace corbelan
