#pragma once

#include "compat/engine/ReviewedPatcherRelease.h"
#include "kit/OfflineKit.h"
#include "kit/RecoveryKitFolderReport.h"
#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/AppleInstallerCatalog.h"
#include "media/AppleInstallerDownloadStatus.h"
#include "media/AppleInstallerFetch.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherDownloadRegistry.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherStatus.h"
#include "models/InstallerUSBGuide.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"
#include "models/PreflightControlling.h"
#include "models/PreflightServices.h"
#include "models/PreflightState.h"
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
#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class CommandCancellation;
class InstallerUSBFlow;
class MainThreadMailbox;
class PreflightInstallerUSBHost;
class RecoveryKitOperation;
class TimerHandle;
class VolumeWatch;
struct DiskEvent;

// The preparation controller: the one long-lived object that runs the long operations of the
// preparation side and publishes their state to the screens.
//
// Main thread only. The state is published as six families (PreflightState.h), each with one
// change signal carrying the record, emitted after the state changed and only when it did.
// Work runs on the executor and comes
// back through runInBackground, so a result that arrives after the model is gone is dropped;
// results whose family moved on are dropped too: the preparation scan by its generation,
// connected-USB scans by theirs, Time Machine readings by the order they were started in.
// Outcomes of user actions are emitted as announcementRequested.
class PreflightModel final : public QObject, public PreflightControlling
{
    Q_OBJECT

public:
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

    // --- Published state: six families, each with one change signal; the getters below read
    // single fields of them -------------------------------------------------------------------

    // The time on the controller's clock, which the screens' relative dates count from.
    [[nodiscard]] QDateTime now() const { return m_services.now(); }
    // Calls `tick` once a minute on `context`'s thread while the handle is kept, so a screen on
    // show brings its relative dates up to date.
    [[nodiscard]] std::unique_ptr<TimerHandle> everyMinute(QObject *context, std::function<void()> tick) const;

    [[nodiscard]] const PreparationReadings &readings() const { return m_readings; }
    [[nodiscard]] const ConnectedUSBState &usbState() const { return m_usb; }
    [[nodiscard]] const KitJobState &kitJobs() const { return m_kits; }
    [[nodiscard]] const PatcherDownloadState &patcherDownload() const { return m_patcherDownload; }
    [[nodiscard]] const AppleInstallerState &appleInstallerState() const { return m_apple; }
    [[nodiscard]] const ResourceCheckState &resourceCheckState() const { return m_resources; }

    [[nodiscard]] const std::optional<TimeMachineStatus> &timeMachine() const { return m_readings.timeMachine; }
    [[nodiscard]] const std::optional<StorageInventory> &storage() const { return m_readings.storage; }
    [[nodiscard]] bool verifyingRecoveryUSB() const { return m_usb.verifyingRecoveryUSB; }
    [[nodiscard]] const QList<LocalInstaller> &installers() const { return m_readings.installers; }
    [[nodiscard]] const std::optional<PatcherStatus> &patcher() const { return m_readings.patcher; }
    [[nodiscard]] bool scanning() const { return m_readings.scanning; }
    [[nodiscard]] bool startingBackup() const { return m_readings.startingBackup; }
    [[nodiscard]] const std::optional<QString> &backupMessage() const { return m_readings.backupMessage; }
    [[nodiscard]] const std::optional<QString> &softwareUpdateMessage() const
    {
        return m_readings.softwareUpdateMessage;
    }
    [[nodiscard]] const PatcherDownloader::State &download() const { return m_patcherDownload.download; }
    [[nodiscard]] const std::optional<QString> &downloadVersion() const { return m_patcherDownload.downloadVersion; }
    [[nodiscard]] const std::optional<QList<AppleFullInstaller>> &appleInstallers() const
    {
        return m_apple.appleInstallers;
    }
    [[nodiscard]] const std::optional<QDateTime> &appleInstallersCheckedAt() const
    {
        return m_apple.appleInstallersCheckedAt;
    }
    [[nodiscard]] const std::optional<QString> &appleInstallerError() const { return m_apple.appleInstallerError; }
    [[nodiscard]] bool checkingAppleInstallers() const { return m_apple.checkingAppleInstallers; }
    [[nodiscard]] bool fetchingAppleInstaller() const { return m_apple.fetchingAppleInstaller; }
    [[nodiscard]] const std::optional<qint64> &appleFetchPercent() const { return m_apple.appleFetchPercent; }
    [[nodiscard]] const AppleInstallerDownloadStatus &appleFetchStatus() const { return m_apple.appleFetchStatus; }
    [[nodiscard]] const QString &appleFetchDiagnostic() const { return m_apple.appleFetchDiagnostic; }
    [[nodiscard]] bool appleFetchFailed() const { return m_apple.appleFetchFailed; }
    [[nodiscard]] const std::optional<QString> &appleFetchMessage() const { return m_apple.appleFetchMessage; }
    [[nodiscard]] const std::optional<QString> &appleFetchedVersion() const { return m_apple.appleFetchedVersion; }
    [[nodiscard]] const std::optional<QString> &releaseCheck() const { return m_patcherDownload.releaseCheck; }
    [[nodiscard]] const std::optional<QUrl> &newerReleasePage() const { return m_patcherDownload.newerReleasePage; }
    [[nodiscard]] bool checkingReleases() const { return m_patcherDownload.checkingReleases; }
    [[nodiscard]] const std::optional<RecoveryKitFolderReport> &savedLocalKit() const { return m_kits.savedLocalKit; }
    [[nodiscard]] const std::optional<QString> &localKitMessage() const { return m_kits.localKitMessage; }
    [[nodiscard]] bool checkingLocalKit() const { return m_kits.checkingLocalKit; }
    [[nodiscard]] const std::optional<InstallerUSBGuide> &installerUSBGuide() const { return m_usb.installerUSBGuide; }
    [[nodiscard]] qint64 installerCreationRevision() const { return m_usb.installerCreationRevision; }
    [[nodiscard]] const std::optional<QString> &kitError() const { return m_kits.kitError; }
    [[nodiscard]] const QList<PatcherDownloadRecord> &savedPackages() const { return m_patcherDownload.savedPackages; }
    [[nodiscard]] const ResourceChecks &resourceChecks() const { return m_resources.resourceChecks; }
    [[nodiscard]] bool checkingMacOSUpdates() const { return m_resources.checkingMacOSUpdates; }
    [[nodiscard]] bool checkingOfficialReleases() const { return m_resources.checkingOfficialReleases; }
    [[nodiscard]] const std::optional<QString> &officialReleaseError() const
    {
        return m_resources.officialReleaseError;
    }
    [[nodiscard]] const std::optional<MacOSUpdateStatus> &macOSUpdateFailure() const
    {
        return m_resources.macOSUpdateFailure;
    }

    // The connected-USB scan's reading; none while none is valid.
    [[nodiscard]] const std::optional<RecoveryUSBScan> &recoveryUSB() const { return m_usb.recoveryUSB; }
    // The drives the last finished scan listed, while the next scan is owed or runs.
    [[nodiscard]] const std::optional<RecoveryUSBScan> &recheckedUSB() const { return m_usb.recheckedUSB; }
    // The running or finished recovery-kit job.
    [[nodiscard]] const std::optional<KitOperation> &kitOperation() const { return m_kits.kitOperation; }
    // A kit copy that waits for the user's confirmation.
    [[nodiscard]] const std::optional<PendingKitCopy> &pendingKitCopy() const { return m_kits.pendingKitCopy; }
    // A kit job of any kind runs.
    [[nodiscard]] bool savingKit() const { return m_kits.kitOperation && m_kits.kitOperation->isRunning(); }
    [[nodiscard]] std::optional<QString> kitFolder() const
    {
        return m_kits.kitOperation ? m_kits.kitOperation->folder : std::nullopt;
    }
    // A patcher package is being downloaded or verified.
    [[nodiscard]] bool isDownloading() const;

    // --- The app model's calls -------------------------------------------------------------

    // True while an installer USB is being made: its guide is checking, authorising, creating,
    // verifying or adding the kit. The scenario must not change meanwhile.
    [[nodiscard]] bool installerUSBWorking() const;
    [[nodiscard]] bool hasTimeMachineReading() const { return m_readings.timeMachine.has_value(); }
    [[nodiscard]] bool hasPatcherReading() const { return m_readings.patcher.has_value(); }
    // Forgets the scenario-bound state: the USB offer and scan, an idle kit result, a pending
    // kit copy, an idle installer-USB guide, status texts and an idle download. Work in flight
    // keeps running.
    void scenarioChanged() override;
    void setRecoveryUSBOffer(const std::optional<PatcherDownloadOffer> &offer) override;
    void restoreLocalKit(const std::optional<QString> &planKey, bool force, bool open) override;
    // Starts a read-only check of the connected USB drives, looking for `offer`'s package.
    void verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer);
    // Drops a recovery-kit copy that awaits the user's confirmation; false when none did.
    bool dismissPendingKitCopy();

    // --- Preparation scan and Time Machine -------------------------------------------------

    // Reads Time Machine, storage, the installer apps and the patcher unless a scan runs, and
    // the saved packages.
    void refresh();
    // Asks Time Machine for a backup unless a request runs or a backup already runs; a started
    // backup is followed by a 4 s poll until Time Machine stops running.
    void backUpNow();
    void openTimeMachineSettings();
    // Opens Software Update, or says in softwareUpdateMessage why it could not.
    void openSoftwareUpdate();
    // Opens the installed patcher app, or says in kitError why not.
    void openInstalledPatcher();

    // --- Recovery-kit jobs -----------------------------------------------------------------

    // The USB volumes a kit may be copied to, from the last storage reading.
    [[nodiscard]] QList<RecoveryToolsVolumeSelection> usbDestinations() const;
    // Opens the confirmation of a copy unless a kit job or a USB check runs. Its space figure is
    // worked out here, off the main thread, and published into the pending copy while it is still
    // the one waiting; a figure the request carries is not used.
    void requestKitCopy(const PendingKitCopy &request);
    // Closes the confirmation and copies the kit unless a kit job or a USB check runs; the
    // connected drives are checked afterwards for `offer`.
    void confirmKitCopy(const PendingKitCopy &request, const std::optional<PatcherDownloadOffer> &offer);
    void verifyKit(const RecoveryKitFolderReport &kit, const std::optional<QString> &driveID,
                   const QString &volumeName);
    // Asks the running job to stop; a copy or save not yet under way stops as soon as it starts.
    void cancelKitOperation();
    void dismissKitResult();
    // Selects the kit's guide in the file manager, else the folder. When no file manager could be
    // asked it announces why and answers that sentence, for the screen to show beside the
    // control that asked.
    [[nodiscard]] std::optional<QString> openKitFolder(const QString &folder);
    // The kit error line; the screens set it when a kit cannot be put together.
    void setKitError(const std::optional<QString> &message);
    // Shows a file selected in the desktop's file manager, else opens its folder; false when no
    // file manager could be asked.
    bool showInFolder(const QString &path) const;
    // The same for a file the person asked to see: when no file manager could be asked it
    // announces why and answers that sentence.
    [[nodiscard]] std::optional<QString> revealFile(const QString &path);
    // What the screens say when showInFolder could not ask a file manager.
    [[nodiscard]] static QString noFileManagerMessage(const QString &path);
    // Asks for a folder and saves a kit into it, remembered for `planKey` when one is given.
    void saveOfflineKit(const OfflineKit::Context &context, const std::optional<QString> &planKey);

    // --- Installer USB (the flow lives in InstallerUSBFlow; these calls hand over to it) ------

    // A privileged run is authorising or creating: quitting must stop it first.
    [[nodiscard]] bool installerUSBRunning() const;
    // Why an installer USB cannot be made on this system; nothing where it can.
    [[nodiscard]] std::optional<QString> installerUSBUnavailable() const;
    // The last lines of the run's log; none without a run.
    [[nodiscard]] std::optional<QString> installerLogText() const;
    void prepareAppleInstallerUSB(const LocalInstaller &installer, const InstallerUSBConfig &config);
    void selectInstallerUSB(std::optional<qsizetype> index);
    void acknowledgeInstallerUSB(bool value);
    void setIncludePatcher(bool value);
    void setIncludeKit(bool value);
    void setShowInstallerLog(bool value);
    void confirmInstallerUSB();
    void stopInstallerUSB();
    void stopInstallerUSBBeforeQuit(std::chrono::milliseconds timeout = std::chrono::seconds(8));
    void restartInstallerUSBChoice();
    void cancelInstallerUSB();
    void addInstallerKit();
    void retryInstallerKit();
    void recheckInstallerUSB();
    void useExistingInstallerUSB();
    void finishInstallerUSB(const std::optional<PatcherDownloadOffer> &offer);
    void copyInstallerUSBCommand();
    // Opens a terminal window again for the copied command; says so when there is none.
    void openInstallerTerminal();

    // --- Patcher packages (PreflightModelDownloads.cpp) --------------------------------------

    // The newest verified package saved for `offer` among savedPackages(); none for no offer.
    // Reads no file.
    [[nodiscard]] std::optional<PatcherDownloadRecord> savedPackageFor(
        const std::optional<PatcherDownloadOffer> &offer) const;
    // Asks where to save the offer's package, then downloads and verifies it there; nothing
    // while a download or its verification runs.
    void startDownload(const PatcherDownloadOffer &offer);
    // Stops a running transfer; the download then reports cancelled.
    void cancelDownload();
    // Shows the saved package selected in the file manager.
    void reveal(const PatcherDownloadRecord &record);
    // Asks whether to open the saved package, then checks it again (size, SHA-256, signature)
    // and hands exactly the checked file to the system's installer. A package that no longer
    // verifies is reported in download() and never opened; where the system has no installer
    // for packages, kitError() says so.
    void openInstaller(const PatcherDownloadRecord &record, const PatcherDownloadOffer &offer);
    // Asks the patcher project's release listing whether a release newer than the reviewed ones
    // exists; one check at a time. The result is releaseCheck() and newerReleasePage().
    void checkForNewerRelease(const PatcherDownloadOffer &offer, const QList<ReviewedPatcherRelease> &reviewed);
    // Asks for the newer release's page to be opened (webPageRequested); only a release page of
    // the patcher project on the official host is ever published, so nothing else can open.
    void openNewerReleasePage();

    // --- Apple's full installers (PreflightModelAppleInstallers.cpp) -------------------------

    // Loads Apple's list when the cache rules allow an automatic run; for screens that show it.
    void ensureAppleInstallers();
    // The "Check Again" action: loads Apple's list unless a list run or a fetch is under way or
    // the last attempt is under 5 s old.
    void checkAppleInstallers();
    // Checks the list is fresh and the startup volume has room, asks, then fetches `installer`
    // into the applications folder and verifies it.
    void fetchAppleInstaller(const AppleFullInstaller &installer);
    // Stops the fetch, or the verification after it; the flag clears once it has closed.
    void cancelAppleInstallerFetch();
    // Shows the first local installer of `version` selected in the file manager.
    void revealAppleInstaller(const QString &version);

    // --- Quitting (PreflightModelDownloads.cpp) ----------------------------------------------

    // Work a quit would cut short: a kit being copied or saved, a patcher download, or the
    // installer USB being verified or given its kit.
    enum class QuitSensitiveWork { None, RecoveryKit, PatcherDownload, InstallerUSBFinishing };
    [[nodiscard]] QuitSensitiveWork quitSensitiveWork() const;
    // Asks that work to stop: cancels the kit job and the transfer. A package being verified and
    // a USB check are left to end by themselves; both change nothing that a quit would damage.
    void stopWorkBeforeQuit();

    // --- Resource checks -------------------------------------------------------------------

    // The patcher project's newest releases; one check at a time.
    void checkOfficialReleases();
    // Software Update's offers for the installed macOS; one check at a time.
    void checkMacOSUpdates(const std::optional<QString> &version, const std::optional<QString> &build);

signals:
    void readingsChanged(const corbelan::PreparationReadings &readings);
    void connectedUSBChanged(const corbelan::ConnectedUSBState &usb);
    void kitJobsChanged(const corbelan::KitJobState &kits);
    void patcherDownloadChanged(const corbelan::PatcherDownloadState &download);
    void appleInstallerStateChanged(const corbelan::AppleInstallerState &apple);
    void resourceCheckStateChanged(const corbelan::ResourceCheckState &checks);
    // An address to open in the browser, always an official https page; the application opens
    // it through its https-only link opener.
    void webPageRequested(const QString &address);
    // The installer list now differs from the one before: icons cached for it are stale.
    void installerListReplaced();
    // A sentence for assistive technology about something that just happened.
    void announcementRequested(const QString &message);

private:
    friend class PreflightInstallerUSBHost;

    // Sets one field of a family and announces the family once it changed.
    template <typename Family, typename Value, typename Given>
    void publish(Family &family, Value Family::*field, Given &&value)
    {
        if (family.*field == value)
            return;
        family.*field = std::forward<Given>(value);
        emitChanged(family);
    }
    void emitChanged(const PreparationReadings &family) { emit readingsChanged(family); }
    void emitChanged(const ConnectedUSBState &family) { emit connectedUSBChanged(family); }
    void emitChanged(const KitJobState &family) { emit kitJobsChanged(family); }
    void emitChanged(const PatcherDownloadState &family) { emit patcherDownloadChanged(family); }
    void emitChanged(const AppleInstallerState &family) { emit appleInstallerStateChanged(family); }
    void emitChanged(const ResourceCheckState &family) { emit resourceCheckStateChanged(family); }
    void setInstallers(QList<LocalInstaller> installers);

    // Applies a Time Machine reading unless a reading started later was already applied; false
    // when it was dropped.
    bool applyTimeMachine(const TimeMachineStatus &reading, quint64 readNumber);
    void pollBackup();
    void pollTick(quint64 timer);
    void stopPoll();
    void saveResourceChecks();
    void volumesChanged();
    // Clears the scan's reading before a rescan, keeping its drives on show meanwhile.
    void clearRecoveryUSBForRescan();
    // The volume of the listed drive `driveID` names, for a job started on it.
    [[nodiscard]] std::optional<KitOperation::DriveIdentity> listedDriveIdentity(
        const std::optional<QString> &driveID) const;
    void completedUSBScan(const RecoveryUSBScan &scan, const StorageInventory &storage, quint64 request);

    void startKitJob(KitOperation job, const QString &announcement);
    // The kit folders the published scan lists directly on `volume`.
    [[nodiscard]] QStringList kitFoldersOn(const RecoveryToolsVolumeSelection &volume) const;
    // Runs a built copy or save on the executor; `offer` is set for a USB copy, whose end checks
    // the connected drives again.
    void runKitOperation(const std::shared_ptr<RecoveryKitOperation> &operation, const QUuid &id, bool toUSB,
                         const std::optional<PatcherDownloadOffer> &offer);
    void updateKit(const QUuid &id, const RecoveryKitOperationProgress &progress);

    void begin(const PatcherDownloadOffer &offer, const QString &destination);
    void applyDownload(const PatcherDownloader::State &state, const QString &version);
    void startAppleFetch(const AppleFullInstaller &installer, const QList<AppleFullInstaller> &catalog);
    // Publishes why Apple's list and downloads cannot work here when its tool is missing; true then.
    bool appleToolMissing();
    void appleFetchEvent(const AppleInstallerFetch::Event &event, const AppleFullInstaller &installer);
    void verifyAppleFetch(const AppleFullInstaller &installer);
    void finishAppleVerification(const AppleInstallerCheck &check, const AppleFullInstaller &installer, bool cancelled);
    // None when the services build no runner.
    AppleInstallerCatalog *appleCatalog();
    AppleInstallerFetch *appleFetcher();
    void finishKit(const QUuid &id, const KitOperation::Result &result);
    // Shows a kit's guide (else its folder) in the file manager; why not when none could be asked.
    [[nodiscard]] std::optional<QString> showKit(const QString &folder) const;
    // Remembers a kit saved to a folder for the plan `key`, or says it could not.
    void rememberSavedKit(const QString &folder, const QString &key);

    PreflightServices m_services;
    ResourceCheckStore m_resourceStore;

    PreparationReadings m_readings;
    ConnectedUSBState m_usb;
    KitJobState m_kits;
    PatcherDownloadState m_patcherDownload;
    AppleInstallerState m_apple;
    ResourceCheckState m_resources;

    quint64 m_generation = 0;
    // Time Machine reads are numbered as they start; the newest applied one wins.
    quint64 m_timeMachineReads = 0;
    quint64 m_newestTimeMachineRead = 0;
    std::unique_ptr<TimerHandle> m_pollTimer;
    // Which poll timer is current: a reading from an older one cannot stop the current one.
    quint64 m_pollTimerNumber = 0;
    bool m_pollReadInFlight = false;
    quint64 m_usbGeneration = 0;
    quint64 m_savedPackageReads = 0;
    bool m_usbRefreshPending = false;
    // The drives were read (or being read) when the scenario changed: they are read again for the
    // new scenario's offer as soon as it is set, so a screen never drops to "unknown" in between.
    bool m_usbRescanForScenario = false;
    std::optional<PatcherDownloadOffer> m_usbOffer;
    std::unique_ptr<TimerHandle> m_volumeRefreshWork;
    std::unique_ptr<VolumeWatch> m_volumeWatch;

    std::shared_ptr<MainThreadMailbox> m_mailbox;
    PatcherDownloadRegistry m_registry;
    std::shared_ptr<PatcherDownloader> m_downloader;
    // Built on first use, so a controller that never lists or fetches starts no tool thread.
    std::unique_ptr<AppleInstallerCatalog> m_appleCatalog;
    std::unique_ptr<AppleInstallerFetch> m_appleFetcher;
    std::optional<QDateTime> m_appleCatalogAttempt;
    QUuid m_appleFetchGeneration = QUuid::createUuid();
    std::shared_ptr<CommandCancellation> m_appleVerification;
    std::shared_ptr<RecoveryKitOperation> m_runningKit;
    // Read by a verification after every report; also stops a copy or save built after the request.
    std::shared_ptr<std::atomic<bool>> m_stopVerification = std::make_shared<std::atomic<bool>>(false);
    std::optional<QString> m_localKitContext;
    QUuid m_localKitGeneration = QUuid::createUuid();
    QHash<QUuid, QString> m_localCopyContexts;

    // Made on first use; destroyed first, as it calls back into the model.
    InstallerUSBFlow &installerFlow();
    std::unique_ptr<PreflightInstallerUSBHost> m_installerHost;
    std::unique_ptr<InstallerUSBFlow> m_installerFlow;
};

} // namespace corbelan
