#pragma once

#include "kit/OfflineKit.h"
#include "kit/RecoveryKitFolderReport.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/AppleInstallerDownloadStatus.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherStatus.h"
#include "models/InstallerUSBGuide.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"
#include "models/PreflightControlling.h"
#include "models/PreflightServices.h"
#include "system/MacOSUpdateStatus.h"
#include "system/ResourceCheckStore.h"
#include "system/ResourceChecks.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace corbelan {

class MainThreadMailbox;
class RecoveryKitOperation;
class TimerHandle;
class VolumeWatch;
struct DiskEvent;

// The preparation controller: the one long-lived object that runs the long operations of the
// preparation side and publishes their state to the screens.
//
// Main thread only. Each published value has a getter and a change signal carrying the new
// value, emitted on every assignment, also of an equal one. Work runs on the executor and comes
// back through runInBackground, so a result that arrives after the model is gone is dropped;
// results whose family moved on are dropped too: the preparation scan by its generation,
// connected-USB scans by theirs, Time Machine readings by the order they were started in.
// Outcomes of user actions are emitted as announcementRequested.
class PreflightModel final : public QObject, public PreflightControlling
{
    Q_OBJECT

public:
    static constexpr const char *kBackupStarted = "Time Machine started a backup.";
    static constexpr const char *kBackupFailedPrefix = "Time Machine couldn’t start a backup: ";
    static constexpr const char *kPatcherMissing =
        "OpenCore Legacy Patcher isn’t installed here. Download the reviewed official package first.";
    static constexpr const char *kPatcherNotOpened =
        "macOS couldn’t open OpenCore Legacy Patcher. Try opening it from Finder.";
    static constexpr const char *kTimeMachineSettingsUnavailable =
        "Time Machine settings aren’t available on this system.";
    static constexpr const char *kSoftwareUpdateUnavailable = "Software Update isn’t available on this system.";
    static constexpr const char *kReleasesChecked = "Checked Dortania’s releases on GitHub.";
    static constexpr const char *kAskingSoftwareUpdate = "Asking Software Update. This can take a minute.";
    static constexpr const char *kSoftwareUpdateFailed = "Software Update couldn’t check right now.";
    static constexpr const char *kNoMacOSUpdate = "Software Update has no macOS update for this Mac.";
    static constexpr const char *kCheckingUSB = "Checking connected USB drives. Nothing is changed.";
    static constexpr const char *kNoUSBDrive = "No external USB drive found.";
    static constexpr const char *kKitLocationNotRemembered =
        "Saved successfully, but Tessary couldn’t remember this location for next time.";
    static constexpr const char *kSavedKitUnavailable =
        "The saved recovery kit is unavailable. Reconnect its disk or save a new kit.";
    static constexpr const char *kSavedKitNotVerified =
        "The saved kit did not verify. Save a new kit before relying on it.";
    // While a backup runs, Time Machine is read this often.
    static constexpr std::chrono::milliseconds kBackupPollInterval{4000};
    // Connected drives are scanned this long after the last volume or disk event.
    static constexpr std::chrono::milliseconds kVolumeSettleDelay{250};

    // The work a scenario change must leave alone.
    struct RunningWork
    {
        std::optional<KitOperation> kitOperation;
        std::optional<InstallerUSBGuide> installerUSBGuide;
        bool fetchingAppleInstaller = false;
        bool checkingReleases = false;
        PatcherDownloader::State download;
    };
    // What a scenario change clears besides the USB scan, the pending kit copy and the backup
    // message, which it always clears.
    struct ScenarioReset
    {
        bool kitResult = true; // the finished kit job and the error line
        bool installerUSBGuide = true;
        bool appleFetchMessage = true;
        bool releaseCheck = true; // and the newer release's page
        bool download = true;     // and its version

        bool operator==(const ScenarioReset &) const = default;
    };
    [[nodiscard]] static ScenarioReset scenarioReset(const RunningWork &work);
    // What a finished connected-USB scan announces.
    [[nodiscard]] static QString usbAnnouncement(const RecoveryUSBScan &scan);

    // Reads only the saved resource checks and starts watching volume and disk events; starts
    // no scan and runs no tool.
    explicit PreflightModel(PreflightServices services, QObject *parent = nullptr);
    ~PreflightModel() override;

    // --- Published state -------------------------------------------------------------------

    [[nodiscard]] const std::optional<TimeMachineStatus> &timeMachine() const { return m_timeMachine; }
    [[nodiscard]] const std::optional<StorageInventory> &storage() const { return m_storage; }
    [[nodiscard]] bool verifyingRecoveryUSB() const { return m_verifyingRecoveryUSB; }
    [[nodiscard]] const QList<LocalInstaller> &installers() const { return m_installers; }
    [[nodiscard]] const std::optional<PatcherStatus> &patcher() const { return m_patcher; }
    [[nodiscard]] bool scanning() const { return m_scanning; }
    [[nodiscard]] bool startingBackup() const { return m_startingBackup; }
    [[nodiscard]] const std::optional<QString> &backupMessage() const { return m_backupMessage; }
    [[nodiscard]] const PatcherDownloader::State &download() const { return m_download; }
    [[nodiscard]] const std::optional<QString> &downloadVersion() const { return m_downloadVersion; }
    [[nodiscard]] const std::optional<QList<AppleFullInstaller>> &appleInstallers() const { return m_appleInstallers; }
    [[nodiscard]] const std::optional<QDateTime> &appleInstallersCheckedAt() const
    {
        return m_appleInstallersCheckedAt;
    }
    [[nodiscard]] const std::optional<QString> &appleInstallerError() const { return m_appleInstallerError; }
    [[nodiscard]] bool checkingAppleInstallers() const { return m_checkingAppleInstallers; }
    [[nodiscard]] bool fetchingAppleInstaller() const override { return m_fetchingAppleInstaller; }
    [[nodiscard]] const std::optional<qint64> &appleFetchPercent() const { return m_appleFetchPercent; }
    [[nodiscard]] const AppleInstallerDownloadStatus &appleFetchStatus() const { return m_appleFetchStatus; }
    [[nodiscard]] const QString &appleFetchDiagnostic() const { return m_appleFetchDiagnostic; }
    [[nodiscard]] bool appleFetchFailed() const { return m_appleFetchFailed; }
    [[nodiscard]] const std::optional<QString> &appleFetchMessage() const { return m_appleFetchMessage; }
    [[nodiscard]] const std::optional<QString> &appleFetchedVersion() const { return m_appleFetchedVersion; }
    [[nodiscard]] const std::optional<QString> &releaseCheck() const { return m_releaseCheck; }
    [[nodiscard]] const std::optional<QUrl> &newerReleasePage() const { return m_newerReleasePage; }
    [[nodiscard]] bool checkingReleases() const { return m_checkingReleases; }
    [[nodiscard]] const std::optional<RecoveryKitFolderReport> &savedLocalKit() const { return m_savedLocalKit; }
    [[nodiscard]] const std::optional<QString> &localKitMessage() const { return m_localKitMessage; }
    [[nodiscard]] bool checkingLocalKit() const { return m_checkingLocalKit; }
    [[nodiscard]] const std::optional<InstallerUSBGuide> &installerUSBGuide() const { return m_installerUSBGuide; }
    [[nodiscard]] qint64 installerCreationRevision() const { return m_installerCreationRevision; }
    [[nodiscard]] const std::optional<QString> &kitError() const { return m_kitError; }
    [[nodiscard]] qint64 registryRevision() const { return m_registryRevision; }
    [[nodiscard]] const ResourceChecks &resourceChecks() const { return m_resourceChecks; }
    [[nodiscard]] bool checkingMacOSUpdates() const { return m_checkingMacOSUpdates; }
    [[nodiscard]] bool checkingOfficialReleases() const { return m_checkingOfficialReleases; }
    [[nodiscard]] const std::optional<QString> &officialReleaseError() const { return m_officialReleaseError; }
    [[nodiscard]] const std::optional<MacOSUpdateStatus> &macOSUpdateFailure() const { return m_macOSUpdateFailure; }

    // The connected-USB scan's reading; none while none is valid.
    [[nodiscard]] const std::optional<RecoveryUSBScan> &recoveryUSB() const { return m_recoveryUSB; }
    // The running or finished recovery-kit job.
    [[nodiscard]] const std::optional<KitOperation> &kitOperation() const { return m_kitOperation; }
    // A kit copy that waits for the user's confirmation.
    [[nodiscard]] const std::optional<PendingKitCopy> &pendingKitCopy() const { return m_pendingKitCopy; }
    // A kit job of any kind runs.
    [[nodiscard]] bool savingKit() const override { return m_kitOperation && m_kitOperation->isRunning(); }
    [[nodiscard]] std::optional<QString> kitFolder() const
    {
        return m_kitOperation ? m_kitOperation->folder : std::nullopt;
    }
    // A patcher package is being downloaded or verified.
    [[nodiscard]] bool isDownloading() const override;

    // --- The app model's calls -------------------------------------------------------------

    [[nodiscard]] bool installerUSBWorking() const override;
    [[nodiscard]] bool hasTimeMachineReading() const override { return m_timeMachine.has_value(); }
    [[nodiscard]] bool hasPatcherReading() const override { return m_patcher.has_value(); }
    [[nodiscard]] std::optional<PatcherStatus> patcherStatus() const override { return m_patcher; }
    // Forgets the scenario-bound state: the USB offer and scan, an idle kit result, a pending
    // kit copy, an idle installer-USB guide, status texts and an idle download. Work in flight
    // keeps running.
    void scenarioChanged() override;
    void setRecoveryUSBOffer(const std::optional<PatcherDownloadOffer> &offer) override;
    void restoreLocalKit(const std::optional<QString> &planKey, bool force, bool open) override;
    void verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer) override;
    bool dismissPendingKitCopy() override;

    // --- Preparation scan and Time Machine -------------------------------------------------

    // Reads Time Machine, storage, the installer apps and the patcher unless a scan runs.
    void refresh() override;
    // Asks Time Machine for a backup unless a request runs or a backup already runs; a started
    // backup is followed by a 4 s poll until Time Machine stops running.
    void backUpNow();
    void openTimeMachineSettings();
    void openSoftwareUpdate();
    // Opens the installed patcher app, or says in kitError why not.
    void openInstalledPatcher();

    // --- Recovery-kit jobs -----------------------------------------------------------------

    // The USB volumes a kit may be copied to, from the last storage reading.
    [[nodiscard]] QList<RecoveryToolsVolumeSelection> usbDestinations() const;
    // Opens the confirmation of a copy unless a kit job or a USB check runs.
    void requestKitCopy(const PendingKitCopy &request);
    // Closes the confirmation and copies the kit unless a kit job or a USB check runs; the
    // connected drives are checked afterwards for `offer`.
    void confirmKitCopy(const PendingKitCopy &request, const std::optional<PatcherDownloadOffer> &offer);
    void verifyKit(const RecoveryKitFolderReport &kit, const std::optional<QString> &driveID,
                   const QString &volumeName);
    // Asks the running job to stop; a copy or save not yet under way stops as soon as it starts.
    void cancelKitOperation();
    void dismissKitResult();
    // Selects the kit's guide in the file manager, else the folder.
    void openKitFolder(const QString &folder);
    // The kit error line; the screens set it when a kit cannot be put together.
    void setKitError(const std::optional<QString> &message);
    // Shows a file selected in the desktop's file manager, else opens its folder.
    void showInFolder(const QString &path);
    // Asks for a folder and saves a kit into it, remembered for `planKey` when one is given.
    void saveOfflineKit(const OfflineKit::Context &context, const std::optional<QString> &planKey);

    // --- Resource checks -------------------------------------------------------------------

    // The patcher project's newest releases; one check at a time.
    void checkOfficialReleases();
    // Software Update's offers for the installed macOS; one check at a time.
    void checkMacOSUpdates(const std::optional<QString> &version, const std::optional<QString> &build);

signals:
    void recoveryUSBChanged(const std::optional<corbelan::RecoveryUSBScan> &recoveryUSB);
    void kitOperationChanged(const std::optional<corbelan::KitOperation> &kitOperation);
    void pendingKitCopyChanged(const std::optional<corbelan::PendingKitCopy> &pendingKitCopy);
    void timeMachineChanged(const std::optional<corbelan::TimeMachineStatus> &timeMachine);
    void storageChanged(const std::optional<corbelan::StorageInventory> &storage);
    void verifyingRecoveryUSBChanged(bool verifyingRecoveryUSB);
    void installersChanged(const QList<corbelan::LocalInstaller> &installers);
    void patcherChanged(const std::optional<corbelan::PatcherStatus> &patcher);
    void scanningChanged(bool scanning);
    void startingBackupChanged(bool startingBackup);
    void backupMessageChanged(const std::optional<QString> &backupMessage);
    void downloadChanged(const corbelan::PatcherDownloader::State &download);
    void downloadVersionChanged(const std::optional<QString> &downloadVersion);
    void appleInstallersChanged(const std::optional<QList<corbelan::AppleFullInstaller>> &appleInstallers);
    void appleInstallersCheckedAtChanged(const std::optional<QDateTime> &appleInstallersCheckedAt);
    void appleInstallerErrorChanged(const std::optional<QString> &appleInstallerError);
    void checkingAppleInstallersChanged(bool checkingAppleInstallers);
    void fetchingAppleInstallerChanged(bool fetchingAppleInstaller);
    void appleFetchPercentChanged(const std::optional<qint64> &appleFetchPercent);
    void appleFetchStatusChanged(const corbelan::AppleInstallerDownloadStatus &appleFetchStatus);
    void appleFetchDiagnosticChanged(const QString &appleFetchDiagnostic);
    void appleFetchFailedChanged(bool appleFetchFailed);
    void appleFetchMessageChanged(const std::optional<QString> &appleFetchMessage);
    void appleFetchedVersionChanged(const std::optional<QString> &appleFetchedVersion);
    void releaseCheckChanged(const std::optional<QString> &releaseCheck);
    void newerReleasePageChanged(const std::optional<QUrl> &newerReleasePage);
    void checkingReleasesChanged(bool checkingReleases);
    void savedLocalKitChanged(const std::optional<corbelan::RecoveryKitFolderReport> &savedLocalKit);
    void localKitMessageChanged(const std::optional<QString> &localKitMessage);
    void checkingLocalKitChanged(bool checkingLocalKit);
    void installerUSBGuideChanged(const std::optional<corbelan::InstallerUSBGuide> &installerUSBGuide);
    void installerCreationRevisionChanged(qint64 installerCreationRevision);
    void kitErrorChanged(const std::optional<QString> &kitError);
    void registryRevisionChanged(qint64 registryRevision);
    void resourceChecksChanged(const corbelan::ResourceChecks &resourceChecks);
    void checkingMacOSUpdatesChanged(bool checkingMacOSUpdates);
    void checkingOfficialReleasesChanged(bool checkingOfficialReleases);
    void officialReleaseErrorChanged(const std::optional<QString> &officialReleaseError);
    void macOSUpdateFailureChanged(const std::optional<corbelan::MacOSUpdateStatus> &macOSUpdateFailure);
    // The installer list now differs from the one before: icons cached for it are stale.
    void installerListReplaced();
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    template <typename Value, typename Signal> void publish(Value &field, Value value, Signal signal)
    {
        field = std::move(value);
        emit(this->*signal)(field);
    }
    void setInstallers(QList<LocalInstaller> installers);

    // Applies a Time Machine reading unless a reading started later was already applied; false
    // when it was dropped.
    bool applyTimeMachine(const TimeMachineStatus &reading, quint64 readNumber);
    void pollBackup();
    void pollTick(quint64 timer);
    void stopPoll();
    void saveResourceChecks();
    void volumesChanged();
    void completedUSBScan(const RecoveryUSBScan &scan, const StorageInventory &storage, quint64 request);

    void startKitJob(KitOperation job, const QString &announcement);
    // Runs a built copy or save on the executor; `offer` is set for a USB copy, whose end checks
    // the connected drives again.
    void runKitOperation(const std::shared_ptr<RecoveryKitOperation> &operation, const QUuid &id, bool toUSB,
                         const std::optional<PatcherDownloadOffer> &offer);
    void updateKit(const QUuid &id, const RecoveryKitOperationProgress &progress);
    void finishKit(const QUuid &id, const KitOperation::Result &result);

    PreflightServices m_services;
    ResourceCheckStore m_resourceStore;

    std::optional<TimeMachineStatus> m_timeMachine;
    std::optional<StorageInventory> m_storage;
    bool m_verifyingRecoveryUSB = false;
    QList<LocalInstaller> m_installers;
    std::optional<PatcherStatus> m_patcher;
    bool m_scanning = false;
    bool m_startingBackup = false;
    std::optional<QString> m_backupMessage;
    PatcherDownloader::State m_download;
    std::optional<QString> m_downloadVersion;
    std::optional<QList<AppleFullInstaller>> m_appleInstallers;
    std::optional<QDateTime> m_appleInstallersCheckedAt;
    std::optional<QString> m_appleInstallerError;
    bool m_checkingAppleInstallers = false;
    bool m_fetchingAppleInstaller = false;
    std::optional<qint64> m_appleFetchPercent;
    AppleInstallerDownloadStatus m_appleFetchStatus;
    QString m_appleFetchDiagnostic;
    bool m_appleFetchFailed = false;
    std::optional<QString> m_appleFetchMessage;
    std::optional<QString> m_appleFetchedVersion;
    std::optional<QString> m_releaseCheck;
    std::optional<QUrl> m_newerReleasePage;
    bool m_checkingReleases = false;
    std::optional<RecoveryKitFolderReport> m_savedLocalKit;
    std::optional<QString> m_localKitMessage;
    bool m_checkingLocalKit = false;
    std::optional<InstallerUSBGuide> m_installerUSBGuide;
    qint64 m_installerCreationRevision = 0;
    std::optional<QString> m_kitError;
    qint64 m_registryRevision = 0;
    ResourceChecks m_resourceChecks;
    bool m_checkingMacOSUpdates = false;
    bool m_checkingOfficialReleases = false;
    std::optional<QString> m_officialReleaseError;
    std::optional<MacOSUpdateStatus> m_macOSUpdateFailure;

    std::optional<RecoveryUSBScan> m_recoveryUSB;
    std::optional<KitOperation> m_kitOperation;
    std::optional<PendingKitCopy> m_pendingKitCopy;
    quint64 m_generation = 0;
    // Time Machine reads are numbered as they start; the newest applied one wins.
    quint64 m_timeMachineReads = 0;
    quint64 m_newestTimeMachineRead = 0;
    std::unique_ptr<TimerHandle> m_pollTimer;
    // Which poll timer is current: a reading from an older one cannot stop the current one.
    quint64 m_pollTimerNumber = 0;
    bool m_pollReadInFlight = false;
    quint64 m_usbGeneration = 0;
    bool m_usbRefreshPending = false;
    std::optional<PatcherDownloadOffer> m_usbOffer;
    std::unique_ptr<TimerHandle> m_volumeRefreshWork;
    std::unique_ptr<VolumeWatch> m_volumeWatch;

    std::shared_ptr<MainThreadMailbox> m_mailbox;
    std::shared_ptr<RecoveryKitOperation> m_runningKit;
    // Read by a verification after every report; also stops a copy or save built after the request.
    std::shared_ptr<std::atomic<bool>> m_stopVerification = std::make_shared<std::atomic<bool>>(false);
    std::optional<QString> m_localKitContext;
    QUuid m_localKitGeneration = QUuid::createUuid();
    QHash<QUuid, QString> m_localCopyContexts;
};

} // namespace corbelan
