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
#include "models/KitOperation.h"
#include "models/PreparationArea.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace corbelan {

class PlannerModel;
class PreflightModel;

// The published values of the app, planner and preparation models that the Preparation screen
// reads, taken at one moment. The screen rebuilds this on the models' change signals and keeps
// nothing else.
struct PreparationInputs
{
    CompatibilityAssessment assessment;
    UpgradePlan document;
    bool manual = false;
    std::optional<TimeMachineStatus> timeMachine;
    std::optional<QString> backupMessage;
    bool startingBackup = false;
    bool verifyingRecoveryUSB = false;
    std::optional<StorageInventory> storage;
    std::optional<RecoveryUSBScan> recoveryUSB;
    QList<LocalInstaller> installers;
    std::optional<QList<AppleFullInstaller>> appleInstallers;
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

    // The verified package saved for an offer; none when none is.
    using SavedPackageLookup = std::function<std::optional<PatcherDownloadRecord>(const PatcherDownloadOffer &offer)>;

    [[nodiscard]] static PreparationInputs from(const PlannerModel &planner, const PreflightModel &preflight,
                                                bool manual, const SavedPackageLookup &savedPackage = {});

    // A patcher package is being downloaded or verified.
    [[nodiscard]] bool isDownloading() const
    {
        return download.phase == PatcherDownloader::State::Phase::Downloading
               || download.phase == PatcherDownloader::State::Phase::Verifying;
    }
};

// The jump and disclosure state the pane keeps across redraws.
struct PreparationViewState
{
    std::optional<QString> jumpTarget;
    int jumpRequest = 0;
    bool appleOptionsExpanded = false;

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
    // Selects the area of `id`, opens the Apple alternates where the route needs them and
    // raises the jump request.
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
