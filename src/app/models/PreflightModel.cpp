/*
 * Runs the preparation work behind the main window: scanning the computer, following Time Machine
 * backups, reading connected USB drives, copying and verifying recovery kits, and asking for
 * release and update checks. Slow work goes to the executor, and its result returns through a
 * callback or the mailbox to be published into one of the model's state groups. Generation
 * counters, read numbers and job ids decide whether a late result still counts. USB scans and kit
 * jobs don't overlap: a scan asked for meanwhile is noted in m_usbRefreshPending and picked up
 * when the scan or job finishes.
 */
#include "models/PreflightModel.h"

#include "foundation/AtomicFile.h"
#include "foundation/Error.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/OfflineKitSpacePlanner.h"
#include "kit/RecoveryKitNaming.h"
#include "kit/RecoveryKitOperation.h"
#include "kit/RecoveryKitVerificationCache.h"
#include "kit/RecoveryToolsVolumeInspector.h"
#include "kit/SavedRecoveryKitStore.h"
#include "media/AppleInstallerUSBCommand.h"
#include "models/Executor.h"
#include "models/InstallerUSBFlow.h"
#include "models/MainThreadMailbox.h"
#include "models/ModelTimers.h"
#include "models/PreflightInstallerUSBHost.h"
#include "platform/VolumeWatching.h"
#include "process/CommandCancellation.h"
#include "process/DiagnosticsLog.h"
#include "system/OfficialReleaseSnapshot.h"
#include "system/TimeMachineScanner.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace corbelan {
namespace {

// What the controller says about its own operations.
constexpr const char *kBackupStarted = "Time Machine started a backup.";
// The reason is appended directly, hence the space at the end.
constexpr const char *kBackupFailedPrefix = "Time Machine couldn’t start a backup: ";
constexpr const char *kPatcherMissing =
    "OpenCore Legacy Patcher isn’t installed here. Download the reviewed official package first.";
constexpr const char *kPatcherNotOpened = "macOS couldn’t open OpenCore Legacy Patcher. Try opening it from Finder.";
constexpr const char *kTimeMachineSettingsUnavailable = "Time Machine settings aren’t available on this system.";
constexpr const char *kSoftwareUpdateUnavailable = "Software Update isn’t available on this system.";
constexpr const char *kReleasesChecked = "Checked Dortania’s releases on GitHub.";
constexpr const char *kAskingSoftwareUpdate = "Asking Software Update. This can take a minute.";
// Used only when the status carries no message of its own.
constexpr const char *kSoftwareUpdateFailed = "Software Update couldn’t check right now.";
constexpr const char *kNoMacOSUpdate = "Software Update has no macOS update for this Mac.";
constexpr const char *kCheckingUSB = "Checking connected USB drives. Nothing is changed.";
constexpr const char *kNoUSBDrive = "No external USB drive found.";
constexpr const char *kKitLocationNotRemembered =
    "Saved successfully, but Tessary couldn’t remember this location for next time.";
constexpr const char *kSavedKitUnavailable =
    "The saved recovery kit is unavailable. Reconnect its disk or save a new kit.";
constexpr const char *kSavedKitNotVerified = "The saved kit did not verify. Save a new kit before relying on it.";

// What one connected-USB scan read.
struct USBReadings
{
    RecoveryUSBScan scan;
    // Built from the same Time Machine reading as the scan, so both rest on one view of the
    // backups.
    StorageInventory storage;
};

// What one preparation scan read.
struct ScanReadings
{
    TimeMachineStatus timeMachine;
    StorageInventory storage;
    QList<LocalInstaller> installers;
    PatcherStatus patcher;
    // Published only if no newer read of the saved packages has begun since this scan started.
    QList<PatcherDownloadRecord> savedPackages;
};

// What a remembered-kit check found: a report, none remembered, or a failure to restore.
struct RememberedKit
{
    std::optional<RecoveryKitFolderReport> report;
    // Set when the store throws. With this false and no report, nothing is remembered for the key.
    bool failed = false;
};

} // namespace

// The later initialisers read m_services, not the moved-from parameter, so m_services must stay
// declared before them in the class: members are initialised in declaration order.
PreflightModel::PreflightModel(PreflightServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_resourceStore(m_services.resourceChecksFile)
    , m_mailbox(std::make_shared<MainThreadMailbox>(this))
    , m_registry(m_services.patcherRegistryFile)
{
    // These three are used below without a null test, unlike optional services such as
    // kitLocations or openSettings. The assertion is active only in debug builds.
    Q_ASSERT(m_services.executor && m_services.timers && m_services.now);
    // Assigned directly instead of published, since no outside listener can be connected while the
    // constructor runs.
    m_resources.resourceChecks = m_resourceStore.load();
    if (!m_services.volumeWatching)
        return;
    // The handlers run on this thread while the watch lives; the model destroys it first.
    VolumeWatching::Handlers handlers;
    handlers.volume = [this](const VolumeEvent &) { volumesChanged(); };
    // Disks built into this computer never hold a recovery kit or an installer.
    handlers.disk = [this](const DiskEvent &event) {
        // Only a definite true is ignored. An event that doesn't know whether its disk is internal
        // counts as external, so an unneeded rescan is preferred to a missed drive.
        if (event.internal != std::optional<bool>(true))
            volumesChanged();
    };
    m_volumeWatch = m_services.volumeWatching->watch(std::move(handlers));
}

// The caller owns the returned handle and must keep it for as long as it wants the ticks.
std::unique_ptr<TimerHandle> PreflightModel::everyMinute(QObject *context, std::function<void()> tick) const
{
    return m_services.timers->repeating(std::chrono::minutes(1), context, std::move(tick));
}

PreflightModel::~PreflightModel()
{
    // The watch goes first, so no event reaches a half-destroyed model.
    m_volumeWatch.reset();
    m_pollTimer.reset();
    // Workers hold their own shared pointer to the mailbox and may post after the model is gone.
    // Closing it here keeps those posts, which captured this, from running.
    m_mailbox->close();
    // A job still running stops early; its result finds no model.
    if (m_runningKit)
        m_runningKit->cancel();
    // The verifying worker shares this flag and reads it at each progress report.
    m_stopVerification->store(true);
    if (m_appleVerification)
        m_appleVerification->cancel();
    // A download's reports find the mailbox closed; its transfer is dropped with it.
    if (m_downloader)
        m_downloader->setOnChange([](const PatcherDownloader::State &) {});
}

bool PreflightModel::isDownloading() const
{
    using Phase = PatcherDownloader::State::Phase;
    // A package being verified still counts as downloading, because it isn't ready for use until
    // that check ends.
    return m_patcherDownload.download.phase == Phase::Downloading
           || m_patcherDownload.download.phase == Phase::Verifying;
}

bool PreflightModel::installerUSBWorking() const
{
    return m_usb.installerUSBGuide && m_usb.installerUSBGuide->isWorking();
}

void PreflightModel::setInstallers(QList<LocalInstaller> installers)
{
    // Copied before publishing overwrites the list. The signal then goes out only when the
    // contents differ, so a rescan that finds the same installers doesn't emit it.
    const QList<LocalInstaller> old = m_readings.installers;
    publish(m_readings, &PreparationReadings::installers, std::move(installers));
    if (old != m_readings.installers)
        emit installerListReplaced();
}

// --- The preparation scan ---------------------------------------------------------------------

void PreflightModel::refresh()
{
    // A call during a running scan is dropped, not queued.
    if (m_readings.scanning)
        return;
    publish(m_readings, &PreparationReadings::scanning, true);
    // Three numbers are taken as the scan starts: one for the scan as a whole, one for the
    // saved-package list and one for its place among the Time Machine reads. They let the callback
    // drop just the part that something newer has overtaken.
    const quint64 generation = ++m_generation;
    const quint64 packagesRead = ++m_savedPackageReads;
    const quint64 readNumber = ++m_timeMachineReads;
    const PreflightServices &services = m_services;
    // The worker captures copies of the services it calls and of the registry, not this, so it
    // doesn't read model state from another thread.
    runInBackground<ScanReadings>(
        *services.executor, this, Executor::Priority::UserInitiated,
        [timeMachine = services.timeMachine, storage = services.storage, installers = services.installers,
         patcher = services.patcher, registry = m_registry] {
            ScanReadings readings;
            readings.timeMachine = timeMachine->read();
            // Storage is read with the Time Machine status as input, so that status has to be read
            // first.
            readings.storage = storage(readings.timeMachine);
            readings.installers = installers();
            readings.patcher = patcher();
            readings.savedPackages = registry.inPlace();
            return readings;
        },
        [this, generation, readNumber, packagesRead](ScanReadings readings) {
            if (generation != m_generation)
                return;
            const bool running = readings.timeMachine.state == TimeMachineStatus::State::Running;
            const bool shown = applyTimeMachine(readings.timeMachine, readNumber);
            publish(m_readings, &PreparationReadings::storage,
                    std::optional<StorageInventory>(std::move(readings.storage)));
            setInstallers(std::move(readings.installers));
            publish(m_readings, &PreparationReadings::patcher,
                    std::optional<PatcherStatus>(std::move(readings.patcher)));
            // If another read of the saved packages has begun since, its list wins and this one is
            // skipped, while the rest of the scan is still used.
            if (packagesRead == m_savedPackageReads)
                publish(m_patcherDownload, &PatcherDownloadState::savedPackages, std::move(readings.savedPackages));
            publish(m_readings, &PreparationReadings::scanning, false);
            // A refused reading must not start a poll: it may show as running a backup that a
            // newer read has already seen end.
            if (running && shown)
                pollBackup();
        });
}

// Shows a reading unless a newer one is already on show, and tells the caller whether it did.
// Numbers are given out when a read starts, not when it ends: if read 4 finishes after read 5,
// then 4 < 5 and it is refused, and the caller must not act on it either.
bool PreflightModel::applyTimeMachine(const TimeMachineStatus &reading, quint64 readNumber)
{
    // A read that started before the one already shown may describe a backup that has ended.
    if (readNumber < m_newestTimeMachineRead)
        return false;
    m_newestTimeMachineRead = readNumber;
    publish(m_readings, &PreparationReadings::timeMachine, std::optional<TimeMachineStatus>(reading));
    return true;
}

// --- Time Machine backup and its poll ---------------------------------------------------------

void PreflightModel::backUpNow()
{
    // Covers the time between the request and its answer, when the Time Machine reading doesn't
    // yet show a running backup.
    if (m_readings.startingBackup)
        return;
    // With no reading yet, the start is still attempted.
    if (m_readings.timeMachine && m_readings.timeMachine->state == TimeMachineStatus::State::Running)
        return;
    publish(m_readings, &PreparationReadings::startingBackup, true);
    publish(m_readings, &PreparationReadings::backupMessage, std::optional<QString>());
    runInBackground<std::optional<QString>>(
        *m_services.executor, this, Executor::Priority::UserInitiated, m_services.startBackup,
        [this](std::optional<QString> reason) {
            publish(m_readings, &PreparationReadings::startingBackup, false);
            // The value is the reason for a failure; an empty result means the backup was started.
            if (reason) {
                publish(m_readings, &PreparationReadings::backupMessage,
                        std::optional<QString>(QString::fromUtf8(kBackupFailedPrefix) + *reason));
            } else {
                publish(m_readings, &PreparationReadings::backupMessage,
                        std::optional<QString>(QString::fromUtf8(kBackupStarted)));
                // The poll keeps the shown status current until a reading no longer says Running.
                pollBackup();
            }
            // Both branches have just set backupMessage, so there is a value to read.
            emit announcementRequested(*m_readings.backupMessage);
        });
}

// Starts a fresh poll in place of any earlier one. The new number marks reads asked for by the old
// timer: their readings can still be shown, but they can't end this poll.
void PreflightModel::pollBackup()
{
    const quint64 number = ++m_pollTimerNumber;
    m_pollTimer = m_services.timers->repeating(kBackupPollInterval, this, [this, number] { pollTick(number); });
}

void PreflightModel::pollTick(quint64 timer)
{
    // One read at a time: a slow read is not joined by another that could overtake it.
    if (m_pollReadInFlight)
        return;
    m_pollReadInFlight = true;
    // Numbered from the same counter as the scan's read in refresh(), so applyTimeMachine can
    // order the two against each other.
    const quint64 readNumber = ++m_timeMachineReads;
    runInBackground<TimeMachineStatus>(
        *m_services.executor, this, Executor::Priority::Utility,
        [reader = m_services.timeMachine] { return reader->read(); },
        [this, timer, readNumber](TimeMachineStatus reading) {
            // Lowered before the reading is judged. Otherwise a refused reading would leave the
            // flag up, and every later tick would return without reading.
            m_pollReadInFlight = false;
            if (!applyTimeMachine(reading, readNumber))
                return;
            // Only the timer that asked may end the poll; a newer one follows a newer backup.
            if (reading.state != TimeMachineStatus::State::Running && timer == m_pollTimerNumber)
                stopPoll();
        });
}

void PreflightModel::stopPoll()
{
    m_pollTimer.reset();
}

// --- Scenario changes -----------------------------------------------------------------------

PreflightModel::ScenarioReset PreflightModel::scenarioReset(const RunningWork &work)
{
    using Phase = PatcherDownloader::State::Phase;
    // Works out what a scenario change may clear. Each flag is true when the work behind it isn't
    // running, or doesn't exist. A finished kit result is therefore cleared, while a copy in
    // progress keeps its state and can still report its end.
    ScenarioReset reset;
    reset.kitResult = !(work.kitOperation && work.kitOperation->isRunning());
    reset.installerUSBGuide = !(work.installerUSBGuide && work.installerUSBGuide->isWorking());
    reset.appleFetchMessage = !work.fetchingAppleInstaller;
    reset.releaseCheck = !work.checkingReleases;
    // Verifying belongs to the download, as in isDownloading(), so its state is kept until that
    // has ended too.
    reset.download = work.download.phase != Phase::Downloading && work.download.phase != Phase::Verifying;
    return reset;
}

void PreflightModel::scenarioChanged()
{
    // Decided once, from the state as it is before the lines below change it.
    const ScenarioReset reset =
        scenarioReset({m_kits.kitOperation, m_usb.installerUSBGuide, m_apple.fetchingAppleInstaller,
                       m_patcherDownload.checkingReleases, m_patcherDownload.download});
    // Read before the fields are cleared below. If a USB result was on show, being read or owed,
    // setRecoveryUSBOffer starts one scan with the new scenario's offer; if not, no scan is
    // started on the new scenario's behalf.
    m_usbRescanForScenario = m_usb.recoveryUSB.has_value() || m_usb.verifyingRecoveryUSB || m_usbRefreshPending;
    m_usbOffer.reset();
    m_usbRefreshPending = false;
    // Makes a scan that is still running fail the request check in completedUSBScan, so a result
    // for the old offer is not published.
    ++m_usbGeneration;
    publish(m_usb, &ConnectedUSBState::recoveryUSB, std::optional<RecoveryUSBScan>());
    publish(m_usb, &ConnectedUSBState::recheckedUSB, std::optional<RecoveryUSBScan>());
    // Has to be lowered here, because the outdated scan returns before it would do so itself. Left
    // up, it would make verifyRecoveryUSB postpone each new scan.
    publish(m_usb, &ConnectedUSBState::verifyingRecoveryUSB, false);
    if (reset.kitResult) {
        publish(m_kits, &KitJobState::kitOperation, std::optional<KitOperation>());
        publish(m_kits, &KitJobState::kitError, std::optional<QString>());
    }
    // Cleared whatever the flags say: an unconfirmed copy holds the previous scenario's context
    // and must not be confirmed under the new one.
    publish(m_kits, &KitJobState::pendingKitCopy, std::optional<PendingKitCopy>());
    if (reset.installerUSBGuide) {
        // The dropped guide's run folder and watches go with it.
        if (m_installerFlow)
            m_installerFlow->endObservers();
        publish(m_usb, &ConnectedUSBState::installerUSBGuide, std::optional<InstallerUSBGuide>());
    }
    if (reset.appleFetchMessage)
        publish(m_apple, &AppleInstallerState::appleFetchMessage, std::optional<QString>());
    // Only the message goes; a backup being followed is still polled.
    publish(m_readings, &PreparationReadings::backupMessage, std::optional<QString>());
    if (reset.releaseCheck) {
        publish(m_patcherDownload, &PatcherDownloadState::releaseCheck, std::optional<QString>());
        publish(m_patcherDownload, &PatcherDownloadState::newerReleasePage, std::optional<QUrl>());
    }
    // Progress and version are reset together, so neither is shown without the other.
    if (reset.download) {
        publish(m_patcherDownload, &PatcherDownloadState::download, PatcherDownloader::State());
        publish(m_patcherDownload, &PatcherDownloadState::downloadVersion, std::optional<QString>());
    }
}

// --- Connected-USB scans ----------------------------------------------------------------------

void PreflightModel::volumesChanged()
{
    publish(m_usb, &ConnectedUSBState::installerCreationRevision, m_usb.installerCreationRevision + 1);
    // Every kit is verified afresh: the drive at a mount point may be another one now.
    if (m_services.kitVerifications)
        m_services.kitVerifications->invalidate();
    // A running scan may describe the drives as they were.
    if (m_usb.verifyingRecoveryUSB)
        m_usbRefreshPending = true;
    // Done at once, not after the delay. Until the rescan answers, listedDriveIdentity and
    // kitFoldersOn find no drives, so nothing is matched against a drive that may have been
    // swapped.
    clearRecoveryUSBForRescan();
    // In the Choose stage the choices, the selection and the acknowledgement refer to volumes that
    // may be gone, so all three are withdrawn. A guide in another stage is left as it is.
    if (m_usb.installerUSBGuide && m_usb.installerUSBGuide->stage == InstallerUSBGuide::Stage::Choose) {
        InstallerUSBGuide guide = *m_usb.installerUSBGuide;
        guide.choices.clear();
        guide.selected.reset();
        guide.acknowledged = false;
        publish(m_usb, &ConnectedUSBState::installerUSBGuide, std::optional<InstallerUSBGuide>(std::move(guide)));
    }
    // A burst of events gives one scan, a quarter second after the last one.
    m_volumeRefreshWork = m_services.timers->once(kVolumeSettleDelay, this, [this] {
        // Each event replaces the timer before it fires: events at 0, 100 and 200 ms lead to one
        // scan at about 450 ms.
        m_volumeRefreshWork.reset();
        // Looked at when the timer fires, not when the event came, because the installer flow may
        // have begun its work during the delay.
        if (installerUSBWorking()) {
            m_usbRefreshPending = true;
            return;
        }
        // Reuses the offer given last, so the rescan looks for the same package as the reading it
        // replaces.
        verifyRecoveryUSB(m_usbOffer);
    });
}

// Can be called twice in a row without losing the drives on show: the second call finds
// recoveryUSB empty and leaves recheckedUSB alone. This happens when a volume event clears first
// and its delayed scan clears again.
void PreflightModel::clearRecoveryUSBForRescan()
{
    // The reading no longer counts, but its drives stay on show until the rescan answers.
    if (m_usb.recoveryUSB)
        publish(m_usb, &ConnectedUSBState::recheckedUSB, m_usb.recoveryUSB);
    publish(m_usb, &ConnectedUSBState::recoveryUSB, std::optional<RecoveryUSBScan>());
}

void PreflightModel::setRecoveryUSBOffer(const std::optional<PatcherDownloadOffer> &offer)
{
    m_usbOffer = offer;
    // Reads and lowers the flag in one step, so only the first offer after a scenario change can
    // start the rescan. Later offers are just stored.
    if (std::exchange(m_usbRescanForScenario, false))
        verifyRecoveryUSB(offer);
}

void PreflightModel::verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer)
{
    // Stored even if the scan is put off below, because the postponed scan uses m_usbOffer and not
    // this argument.
    m_usbOffer = offer;
    // Drives being written, or already being read, are scanned once that work ends.
    if (installerUSBWorking() || m_usb.verifyingRecoveryUSB || savingKit()) {
        m_usbRefreshPending = true;
        return;
    }
    // Raised before the job is handed over, so a further request made while it runs is noted as
    // pending instead of starting a second scan.
    publish(m_usb, &ConnectedUSBState::verifyingRecoveryUSB, true);
    // The callback hands this number back; any later increase, here or in scenarioChanged,
    // outdates the scan.
    const quint64 request = ++m_usbGeneration;
    clearRecoveryUSBForRescan();
    emit announcementRequested(QString::fromUtf8(kCheckingUSB));
    runInBackground<USBReadings>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [timeMachine = m_readings.timeMachine, reader = m_services.timeMachine, scan = m_services.usbScan,
         storage = m_services.storage, offer] {
            // The reading already on show is reused, and the reader is asked only when there is
            // none.
            const std::optional<TimeMachineStatus> reading = timeMachine ? timeMachine : reader->read();
            USBReadings readings;
            readings.scan = scan(reading, offer);
            readings.storage = storage(reading);
            return readings;
        },
        [this, request](USBReadings readings) { completedUSBScan(readings.scan, readings.storage, request); });
}

// Publishes a finished scan unless it has been overtaken. A changed generation drops it, and a
// pending refresh replaces it with a new scan, because the drives or the request changed while it
// ran.
void PreflightModel::completedUSBScan(const RecoveryUSBScan &scan, const StorageInventory &storage, quint64 request)
{
    // The verifying flag is left alone here: scenarioChanged has already lowered it, or a newer
    // scan now owns it.
    if (request != m_usbGeneration)
        return;
    // Lowered before the restart below; otherwise verifyRecoveryUSB would only mark itself pending
    // again and no scan would run.
    publish(m_usb, &ConnectedUSBState::verifyingRecoveryUSB, false);
    if (m_usbRefreshPending) {
        m_usbRefreshPending = false;
        verifyRecoveryUSB(m_usbOffer);
        return;
    }
    publish(m_readings, &PreparationReadings::storage, std::optional<StorageInventory>(storage));
    publish(m_usb, &ConnectedUSBState::recoveryUSB, std::optional<RecoveryUSBScan>(scan));
    publish(m_usb, &ConnectedUSBState::recheckedUSB, std::optional<RecoveryUSBScan>());
    if (m_usb.installerUSBGuide && m_usb.installerUSBGuide->stage == InstallerUSBGuide::Stage::Choose) {
        InstallerUSBGuide guide = *m_usb.installerUSBGuide;
        // The choices are rebuilt from the new storage reading. An earlier selection is not
        // carried over, even if the same volume is still listed, so it has to be chosen and
        // acknowledged again.
        guide.choices = AppleInstallerUSBCommand::eligibleVolumes(storage);
        guide.selected.reset();
        guide.acknowledged = false;
        guide.contents.reset();
        publish(m_usb, &ConnectedUSBState::installerUSBGuide, std::optional<InstallerUSBGuide>(std::move(guide)));
    }
    emit announcementRequested(usbAnnouncement(scan));
}

QString PreflightModel::usbAnnouncement(const RecoveryUSBScan &scan)
{
    // A limitation is announced in place of a count, even if some drives were listed.
    if (scan.limitation)
        return *scan.limitation;
    const qsizetype count = scan.drives.size();
    if (count == 0)
        return QString::fromUtf8(kNoUSBDrive);
    // Gives “1 drive found” for one and “3 drives found” for three. Zero has returned above.
    return QStringLiteral("USB check finished: %1 drive%2 found.").arg(count).arg(count == 1 ? "" : "s");
}

// --- Recovery-kit jobs ------------------------------------------------------------------------

QList<RecoveryToolsVolumeSelection> PreflightModel::usbDestinations() const
{
    QList<RecoveryToolsVolumeSelection> destinations;
    // An empty list can mean that storage hasn't been read or that its external disks are unknown,
    // not only that no volume fits.
    if (!m_readings.storage || !m_readings.storage->externalDisks)
        return destinations;
    for (const ExternalDisk &disk : *m_readings.storage->externalDisks) {
        // The whole disk is skipped, even if one of its other volumes has an accepted label.
        if (disk.isTimeMachineDestination)
            continue;
        // The list holds volumes, not disks: a drive with two accepted volumes gives two entries
        // with the same disk id.
        for (const ExternalDisk::Volume &volume : disk.volumes) {
            if (RecoveryToolsVolumeInspector::isCopyDestinationLabel(volume.name))
                destinations.append({disk.id, volume.name, volume.mountPoint, volume.availableBytes});
        }
    }
    return destinations;
}

void PreflightModel::requestKitCopy(const PendingKitCopy &request)
{
    // Dropped while a kit job or USB scan runs. During a scan recoveryUSB is empty, so the taken
    // folder names worked out below would be empty as well.
    if (savingKit() || m_usb.verifyingRecoveryUSB)
        return;
    // The confirmation shows the one figure the copy will check, worked out here: the kit's own
    // need, and never less than every tools volume is asked for.
    PendingKitCopy held = request;
    held.takenFolderNames = kitFoldersOn(request.selection);
    // Left empty at first, so the confirmation can appear without waiting for the size.
    held.requiredBytes.reset();
    publish(m_kits, &KitJobState::kitError, std::optional<QString>());
    // Published before sizing begins, so that the callback finds a pending copy to compare its id
    // with.
    publish(m_kits, &KitJobState::pendingKitCopy, std::optional<PendingKitCopy>(std::move(held)));
    // Sizing walks the app copy (up to 50,000 entries): never on the main thread.
    runInBackground<std::optional<qint64>>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [context = request.context]() -> std::optional<qint64> {
            try {
                return RecoveryToolsVolumeInspector::copyRequiredFreeBytes(
                    OfflineKitSpacePlanner::required(context).requiredFreeBytes);
            } catch (const Error &) {
                // The confirmation then shows no space figure; the copy checks the space itself.
                return std::nullopt;
            }
        },
        [this, id = request.id](std::optional<qint64> required) {
            // The confirmation may have been dismissed or replaced while the size was worked out.
            // Comparing ids keeps one kit's figure from appearing on the confirmation for another.
            std::optional<PendingKitCopy> pending = m_kits.pendingKitCopy;
            if (!required || !pending || pending->id != id)
                return;
            pending->requiredBytes = required;
            publish(m_kits, &KitJobState::pendingKitCopy, std::move(pending));
        });
}

// Lists the kits already on a volume, taken from the last USB scan and not from the disk. With no
// current scan the list is empty, which doesn't prove that the volume holds no kits.
QStringList PreflightModel::kitFoldersOn(const RecoveryToolsVolumeSelection &volume) const
{
    QStringList names;
    if (!m_usb.recoveryUSB)
        return names;
    for (const RecoveryUSBReport &drive : m_usb.recoveryUSB->drives) {
        if (drive.id != volume.diskID || !drive.kits)
            continue;
        for (const RecoveryKitFolderReport &kit : *drive.kits) {
            // Only kits directly in the volume's root count. For the mount path /Volumes/USB/
            // cleanPath drops the last slash, so /Volumes/USB/Kit matches by its parent folder and
            // /Volumes/USB/Old/Kit doesn't.
            if (QFileInfo(kit.path).path() == QDir::cleanPath(volume.mountPath))
                names << kit.name;
        }
    }
    return names;
}

// Takes the drive's identity from the current scan so that the job can carry it along after the
// scan is cleared. Empty when no drive is named, no scan is current, or the drive isn't listed.
std::optional<KitOperation::DriveIdentity> PreflightModel::listedDriveIdentity(
    const std::optional<QString> &driveID) const
{
    if (!driveID || !m_usb.recoveryUSB)
        return std::nullopt;
    for (const RecoveryUSBReport &drive : m_usb.recoveryUSB->drives) {
        if (drive.id == *driveID)
            return KitOperation::DriveIdentity::of(drive);
    }
    return std::nullopt;
}

// Makes a job the current one for copying, saving and verifying alike. Callers must have checked
// savingKit() first, because this replaces the job on show and lowers a stop flag that all jobs
// share.
void PreflightModel::startKitJob(KitOperation job, const QString &announcement)
{
    // A cancel leaves the flag raised. Without this, the next job would be stopped by the cancel
    // meant for the one before it.
    m_stopVerification->store(false);
    publish(m_kits, &KitJobState::kitOperation, std::optional<KitOperation>(std::move(job)));
    emit announcementRequested(announcement);
}

void PreflightModel::confirmKitCopy(const PendingKitCopy &request, const std::optional<PatcherDownloadOffer> &offer)
{
    // Cleared first, so the confirmation closes even when the copy can't start.
    publish(m_kits, &KitJobState::pendingKitCopy, std::optional<PendingKitCopy>());
    // Checked again although requestKitCopy did so: a job or a scan may have begun while the
    // confirmation was open.
    if (savingKit() || m_usb.verifyingRecoveryUSB || !m_services.kitOperation)
        return;
    KitOperation job;
    job.id = QUuid::createUuid();
    job.kind = KitOperation::Kind::CopyToUSB;
    job.driveID = request.selection.diskID;
    job.driveIdentity = listedDriveIdentity(job.driveID);
    job.volumeName = request.selection.volumeName;
    // Kept separately because the job itself is moved away in the next call.
    const QUuid id = job.id;
    startKitJob(std::move(job),
                QStringLiteral("Adding the recovery kit to %1. Preparing the kit.").arg(request.selection.volumeName));
    // The drive may have become a backup disk since the last reading; an unreadable fresh
    // reading leaves the last one in force.
    runInBackground<std::optional<TimeMachineStatus>>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [reader = m_services.timeMachine, shown = m_readings.timeMachine] {
            const TimeMachineStatus fresh = reader->read();
            return fresh.limitation ? shown : std::optional<TimeMachineStatus>(fresh);
        },
        [this, id, context = request.context, selection = request.selection,
         offer](std::optional<TimeMachineStatus> timeMachine) {
            // Goes on only if this job is still the current one; the fresh reading may have taken
            // a while.
            if (!m_kits.kitOperation || m_kits.kitOperation->id != id)
                return;
            const auto operation =
                m_services.kitOperation(context, RecoveryKitOperation::USBDestination{selection, timeMachine});
            // The job was already on show while the reading was taken; copying starts only here.
            runKitOperation(operation, id, true, offer);
        });
}

// Runs a copy to either kind of destination. The operation is shared: the worker runs it while the
// model keeps a pointer for cancelling. With toUSB set, the connected drives are read again after
// the copy, looking for the given offer.
void PreflightModel::runKitOperation(const std::shared_ptr<RecoveryKitOperation> &operation, const QUuid &id,
                                     bool toUSB, const std::optional<PatcherDownloadOffer> &offer)
{
    // From here cancelKitOperation can reach the operation itself. A cancel that came earlier
    // could only raise the stop flag, which is why the flag is looked at next.
    m_runningKit = operation;
    // A cancel pressed while the job was being prepared is kept.
    if (m_stopVerification->load())
        operation->cancel();
    const std::shared_ptr<MainThreadMailbox> mailbox = m_mailbox;
    m_services.executor->start(
        [this, operation, mailbox, id, toUSB, offer] {
            // Occupies the worker until the copy ends. Progress is posted to the mailbox instead
            // of being applied here, so updateKit doesn't run on the worker.
            const RecoveryKitOperation::Result result =
                operation->run([this, mailbox, id](const RecoveryKitOperationProgress &progress) {
                    mailbox->post([this, id, progress] { updateKit(id, progress); });
                });
            mailbox->post([this, operation, id, toUSB, offer, result] {
                // Cleared only if it still points to this operation, so the pointer to a later job
                // isn't lost.
                if (m_runningKit == operation)
                    m_runningKit.reset();
                // The job's own check stored its result in the cache, fingerprinted around the
                // hashing; storing it here, later, could cache a change made meanwhile.
                if (const auto *outcome = std::get_if<RecoveryKitOutcome>(&result)) {
                    // The result is recorded before the rescan is requested, because
                    // verifyRecoveryUSB only notes a pending refresh while savingKit() is true. If
                    // finishKit has just started a postponed scan, the request below makes another
                    // one follow it.
                    finishKit(id, KitCopySuccess::from(*outcome));
                    if (toUSB)
                        verifyRecoveryUSB(offer);
                    return;
                }
                const RecoveryKitFailure &failure = std::get<RecoveryKitFailure>(result);
                // A folder left behind without an integrity result has not been checked in this
                // run, so an answer cached for that path is dropped. If the failure carries an
                // integrity result, the cache entry is kept.
                if (toUSB && failure.leftFolder && !failure.integrity && m_services.kitVerifications)
                    m_services.kitVerifications->forget(*failure.leftFolder);
                finishKit(id, failure);
                // After other failures the drives are read again, so the list shows what the copy
                // left there. A cancelled copy asks for no rescan here, though finishKit still
                // runs one that was pending.
                if (toUSB && failure.kind != RecoveryKitFailure::Kind::Cancelled)
                    verifyRecoveryUSB(offer);
            });
        },
        Executor::Priority::UserInitiated);
}

void PreflightModel::updateKit(const QUuid &id, const RecoveryKitOperationProgress &progress)
{
    // A report for a job that has finished or been replaced is dropped, so it can't put an ended
    // job back into a running phase.
    if (!m_kits.kitOperation || m_kits.kitOperation->id != id || !m_kits.kitOperation->isRunning())
        return;
    KitOperation job = *m_kits.kitOperation;
    // Remembered before it is overwritten, so that a phase is announced once on entry and not with
    // each progress report.
    const RecoveryKitPhase before = job.progress.phase;
    job.progress = progress;
    publish(m_kits, &KitJobState::kitOperation, std::optional<KitOperation>(std::move(job)));
    if (progress.phase == before)
        return;
    if (progress.phase == RecoveryKitPhase::Copying)
        emit announcementRequested(QStringLiteral("Copying files."));
    else if (progress.phase == RecoveryKitPhase::Verifying)
        emit announcementRequested(QStringLiteral("Verifying integrity."));
}

// Ends a job of any kind: it records the result, announces it and then starts a scan that was put
// off while the job ran. A result whose id isn't that of the current job is ignored.
void PreflightModel::finishKit(const QUuid &id, const KitOperation::Result &result)
{
    if (!m_kits.kitOperation || m_kits.kitOperation->id != id)
        return;
    KitOperation job = *m_kits.kitOperation;
    job.result = result;
    if (const auto *success = std::get_if<KitCopySuccess>(&result)) {
        // Taking the key also removes it, so a saved kit is remembered once. A kit saved without a
        // plan key has no entry here and isn't remembered.
        if (job.kind == KitOperation::Kind::SaveToFolder && m_localCopyContexts.contains(id))
            rememberSavedKit(success->folder, m_localCopyContexts.take(id));
        job.folder = success->folder;
        job.progress = RecoveryKitOperationProgress{RecoveryKitPhase::Completed, 0, 0, 0, 0, std::nullopt};
    } else if (const auto *failure = std::get_if<RecoveryKitFailure>(&result)) {
        // The copy failed, so there is no kit to remember and its key is dropped.
        m_localCopyContexts.remove(id);
        // Empty when the copy left nothing behind. Results of a verify job take neither branch and
        // keep the folder set when that job began.
        job.folder = failure->leftFolder;
        DiagnosticsLog::shared().record(QStringLiteral("recovery-kit"),
                                        QStringLiteral("Copy failed: ") + failure->message);
    }
    // Copied out because the job is moved in the next line, while the announcement still needs the
    // name.
    const QString volume = job.volumeName;
    publish(m_kits, &KitJobState::kitOperation, std::optional<KitOperation>(std::move(job)));
    emit announcementRequested(announcement(result, volume));
    if (m_usbRefreshPending) {
        // Lowered before the call, so that the flag afterwards speaks only for requests made
        // during the new scan.
        m_usbRefreshPending = false;
        verifyRecoveryUSB(m_usbOffer);
    }
}

void PreflightModel::rememberSavedKit(const QString &folder, const QString &key)
{
    // Stays false when there is no store as well as when the store throws, so both cases give the
    // same message.
    bool remembered = false;
    try {
        if (m_services.kitLocations) {
            m_services.kitLocations->remember(folder, key);
            remembered = true;
        }
    } catch (const Error &) {
        // Said below: the kit is saved, only its place is not remembered.
    }
    // If the plan on show is the one this kit was saved for, the kit is restored right away. That
    // call is forced, because the key hasn't changed and restoreLocalKit would otherwise return at
    // once.
    if (!remembered)
        publish(m_kits, &KitJobState::localKitMessage,
                std::optional<QString>(QString::fromUtf8(kKitLocationNotRemembered)));
    else if (m_localKitContext == key)
        restoreLocalKit(key, true, false);
}

// Re-checks one kit that is already in place. It shares the job state, stop flag and progress path
// with copying, but has no RecoveryKitOperation, so only the stop flag can end it early.
void PreflightModel::verifyKit(const RecoveryKitFolderReport &kit, const std::optional<QString> &driveID,
                               const QString &volumeName)
{
    if (savingKit() || m_usb.verifyingRecoveryUSB)
        return;
    KitOperation job;
    job.id = QUuid::createUuid();
    job.kind = KitOperation::Kind::Verify;
    job.driveID = driveID;
    job.driveIdentity = listedDriveIdentity(driveID);
    job.volumeName = volumeName;
    job.folder = kit.path;
    // Set from the start, so the first progress report isn't a change of phase and isn't announced
    // a second time.
    job.progress.phase = RecoveryKitPhase::Verifying;
    const QUuid id = job.id;
    startKitJob(std::move(job), QStringLiteral("Verifying the recovery kit on %1.").arg(volumeName));
    const std::shared_ptr<MainThreadMailbox> mailbox = m_mailbox;
    m_services.executor->start(
        [this, mailbox, id, folder = kit.path, stop = m_stopVerification, cache = m_services.kitVerifications] {
            // The check itself, kept as a function so that the cache can run it between its own
            // steps; without a cache it is called directly.
            const auto check = [this, mailbox, id, stop](const QString &kitFolder) {
                return OfflineKitIntegrityVerifier::verifyWithProgress(
                    kitFolder, [this, mailbox, id, stop](const KitVerificationProgress &report) {
                        // The values are positional: checked and total bytes, then checked and
                        // total files.
                        const RecoveryKitOperationProgress progress{RecoveryKitPhase::Verifying, report.checkedBytes,
                                                                    report.totalBytes,           report.checkedFiles,
                                                                    report.totalFiles,           std::nullopt};
                        mailbox->post([this, id, progress] { updateKit(id, progress); });
                        // Returning false stops the verifier. The flag is read only when a report
                        // arrives, so a cancel takes effect at the next report and not at once.
                        return !stop->load();
                    });
            };
            // Cached only when nothing in the kit changed while it was hashed; a stopped check never.
            const OfflineKitIntegrity integrity = cache ? cache->verifyAndStore(folder, check) : check(folder);
            mailbox->post([this, id, folder, integrity] {
                // A volume change may have cleared the scan during the hashing. Then there is no
                // drive list to update, and only the job's result is reported.
                if (m_usb.recoveryUSB) {
                    RecoveryUSBScan scan = *m_usb.recoveryUSB;
                    for (RecoveryUSBReport &drive : scan.drives)
                        drive = drive.updatingKit(folder, integrity);
                    publish(m_usb, &ConnectedUSBState::recoveryUSB, std::optional<RecoveryUSBScan>(std::move(scan)));
                }
                // Every other outcome ends the job as VerifyFailed, with the integrity details
                // passed along.
                if (integrity.outcome == OfflineKitIntegrity::Outcome::Verified)
                    finishKit(id, KitOperation::Verified{integrity});
                else
                    finishKit(id, KitOperation::VerifyFailed{integrity});
            });
        },
        Executor::Priority::UserInitiated);
}

// Uses two ways to stop, because a job can be in different stages. The pointer reaches a copy that
// has been handed to the executor; the flag reaches a verification, or a copy still being
// prepared. The job isn't cleared here: it ends when its worker reports a result.
void PreflightModel::cancelKitOperation()
{
    if (m_runningKit)
        m_runningKit->cancel();
    m_stopVerification->store(true);
}

void PreflightModel::dismissKitResult()
{
    // A running job can't be dismissed, because its progress and result are matched against the id
    // of the job held here.
    if (m_kits.kitOperation && !m_kits.kitOperation->isRunning())
        publish(m_kits, &KitJobState::kitOperation, std::optional<KitOperation>());
}

// Returns a message when the kit couldn't be shown, and nothing when it was. A missing
// showInFolder service also returns nothing, so it isn't reported as a problem.
std::optional<QString> PreflightModel::showKit(const QString &folder) const
{
    if (!m_services.showInFolder)
        return std::nullopt;
    const QString guide = QDir(folder).filePath(RecoveryKitNaming::guide);
    // Points at the guide inside the kit when it exists, and at the kit folder itself when it
    // doesn't.
    const QString shown = QFileInfo::exists(guide) ? guide : folder;
    if (m_services.showInFolder(shown))
        return std::nullopt;
    return noFileManagerMessage(shown);
}

// Adds an announcement to showKit. restoreLocalKit calls showKit directly instead, because it
// publishes the message beside the saved kit.
std::optional<QString> PreflightModel::openKitFolder(const QString &folder)
{
    const std::optional<QString> problem = showKit(folder);
    if (problem)
        emit announcementRequested(*problem);
    return problem;
}

void PreflightModel::setKitError(const std::optional<QString> &message)
{
    publish(m_kits, &KitJobState::kitError, message);
}

// A missing service counts as success, so callers report only a real failure to open.
bool PreflightModel::showInFolder(const QString &path) const
{
    return !m_services.showInFolder || m_services.showInFolder(path);
}

std::optional<QString> PreflightModel::revealFile(const QString &path)
{
    if (showInFolder(path))
        return std::nullopt;
    const QString problem = noFileManagerMessage(path);
    emit announcementRequested(problem);
    return problem;
}

// The path is meant for reading, so it gets the platform's separators: C:/Kits is written with
// backslashes on Windows.
QString PreflightModel::noFileManagerMessage(const QString &path)
{
    return QStringLiteral("No file manager could be opened on this system. The file is at %1.")
        .arg(QDir::toNativeSeparators(path));
}

void PreflightModel::saveOfflineKit(const OfflineKit::Context &context, const std::optional<QString> &planKey)
{
    if (savingKit() || !m_services.chooseFolder || !m_services.kitOperation)
        return;
    FolderRequest request;
    request.title = QStringLiteral("Save Recovery Kit");
    request.prompt = QStringLiteral("Save Kit Here");
    // Names only what the context holds. With a patcher but no app bundle, the list reads: START
    // HERE, your plan, the verified OpenCore Legacy Patcher package and a checksum list.
    request.message = QStringLiteral("Tessary creates a new folder here with START HERE, your plan")
                      + (context.patcher ? QStringLiteral(", the verified OpenCore Legacy Patcher package") : QString())
                      + (context.appBundle ? QStringLiteral(", Tessary") : QString())
                      + QStringLiteral(" and a checksum list.");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // If the Documents folder is unknown or doesn't exist, startFolder stays unset instead of
    // naming a place that can't be opened.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        request.startFolder = documents;
    const std::optional<QString> chosen = m_services.chooseFolder(request);
    // The dialog may have let another job start meanwhile.
    if (!chosen || chosen->isEmpty() || savingKit())
        return;
    KitOperation job;
    job.id = QUuid::createUuid();
    job.kind = KitOperation::Kind::SaveToFolder;
    // For a saved kit the “volume” is the chosen folder's own name. cleanPath comes first because
    // fileName() is empty for a path ending in a slash: /tmp/Kits/ becomes /tmp/Kits and gives
    // Kits.
    job.volumeName = QFileInfo(QDir::cleanPath(*chosen)).fileName();
    const QUuid id = job.id;
    publish(m_kits, &KitJobState::kitError, std::optional<QString>());
    // Stored under the job's id before the job starts, so finishKit remembers the kit for the plan
    // it was saved from, even if another plan is on show by then.
    if (planKey)
        m_localCopyContexts.insert(id, *planKey);
    startKitJob(std::move(job), QStringLiteral("Saving the recovery kit. Preparing the kit."));
    // False and no offer: saving to a folder doesn't ask for the USB drives to be read again.
    runKitOperation(m_services.kitOperation(context, RecoveryKitOperation::FolderDestination{*chosen}), id, false,
                    std::nullopt);
}

void PreflightModel::restoreLocalKit(const std::optional<QString> &planKey, bool force, bool open)
{
    // Repeated calls for the same plan do nothing unless forced; two calls without a key count as
    // the same plan.
    if (!force && planKey == m_localKitContext)
        return;
    m_localKitContext = planKey;
    // A new id outdates any check still running, even one for the same key. Comparing keys alone
    // couldn't tell a forced second check from the first.
    m_localKitGeneration = QUuid::createUuid();
    publish(m_kits, &KitJobState::savedLocalKit, std::optional<RecoveryKitFolderReport>());
    publish(m_kits, &KitJobState::localKitMessage, std::optional<QString>());
    if (!planKey || !m_services.kitLocations) {
        // An earlier check may have left this raised, and its callback will return without
        // lowering it now that the id has changed.
        publish(m_kits, &KitJobState::checkingLocalKit, false);
        return;
    }
    publish(m_kits, &KitJobState::checkingLocalKit, true);
    const QUuid generation = m_localKitGeneration;
    runInBackground<RememberedKit>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [store = m_services.kitLocations, key = *planKey, open] {
            RememberedKit found;
            try {
                // A kit about to be opened for use is read afresh; a result kept since may be stale.
                found.report = store->restore(key, open ? SavedRecoveryKitStore::Check::Fresh
                                                        : SavedRecoveryKitStore::Check::Reuse);
            } catch (const Error &) {
                // Kept apart from an empty report: a failure gives a message, while having nothing
                // remembered stays silent.
                found.failed = true;
            }
            return found;
        },
        [this, generation, open](RememberedKit found) {
            if (generation != m_localKitGeneration)
                return;
            publish(m_kits, &KitJobState::checkingLocalKit, false);
            if (found.failed) {
                publish(m_kits, &KitJobState::localKitMessage,
                        std::optional<QString>(QString::fromUtf8(kSavedKitUnavailable)));
                return;
            }
            // Published whatever its state, so a kit that didn't verify is still listed beside its
            // warning.
            publish(m_kits, &KitJobState::savedLocalKit, found.report);
            if (!found.report)
                return;
            // Comes before the open case, so a kit that didn't verify isn't shown in the file
            // manager even when that was asked for.
            if (found.report->state != RecoveryKitState::Verified)
                publish(m_kits, &KitJobState::localKitMessage,
                        std::optional<QString>(QString::fromUtf8(kSavedKitNotVerified)));
            else if (open)
                // Said beside the saved kit, where the button that asked for it is.
                publish(m_kits, &KitJobState::localKitMessage, showKit(found.report->path));
        });
}

// Tells the caller whether there was a confirmation to close. A size still being worked out for it
// then finds no pending copy and is dropped.
bool PreflightModel::dismissPendingKitCopy()
{
    if (!m_kits.pendingKitCopy)
        return false;
    publish(m_kits, &KitJobState::pendingKitCopy, std::optional<PendingKitCopy>());
    return true;
}

// --- Settings panes and the patcher app -------------------------------------------------------

void PreflightModel::openTimeMachineSettings()
{
    // A missing service and a failed call end in the same announcement.
    if (!m_services.openSettings || !m_services.openSettings(SettingsPane::TimeMachine))
        emit announcementRequested(QString::fromUtf8(kTimeMachineSettingsUnavailable));
}

void PreflightModel::openSoftwareUpdate()
{
    // The result is also published on success, which clears a message left by an earlier failed
    // attempt.
    const bool opened = m_services.openSettings && m_services.openSettings(SettingsPane::SoftwareUpdate);
    // Said beside the button too: an announcement alone reaches only assistive technology.
    publish(m_readings, &PreparationReadings::softwareUpdateMessage,
            opened ? std::nullopt : std::optional<QString>(QString::fromUtf8(kSoftwareUpdateUnavailable)));
    if (!opened)
        emit announcementRequested(QString::fromUtf8(kSoftwareUpdateUnavailable));
}

void PreflightModel::openInstalledPatcher()
{
    const bool installed = m_readings.patcher && m_readings.patcher->isInstalled();
    // The reading may date from an earlier scan, so the app's existence is asked about again just
    // before opening it.
    if (!installed || !m_services.patcherAppExists || !m_services.patcherAppExists()) {
        publish(m_kits, &KitJobState::kitError, std::optional<QString>(QString::fromUtf8(kPatcherMissing)));
        return;
    }
    if (!m_services.openPatcherApp || !m_services.openPatcherApp())
        publish(m_kits, &KitJobState::kitError, std::optional<QString>(QString::fromUtf8(kPatcherNotOpened)));
}

// --- Resource checks --------------------------------------------------------------------------

void PreflightModel::checkOfficialReleases()
{
    if (m_resources.checkingOfficialReleases)
        return;
    publish(m_resources, &ResourceCheckState::checkingOfficialReleases, true);
    // Only the earlier error is cleared; the last release list stays on show until a new one
    // arrives.
    publish(m_resources, &ResourceCheckState::officialReleaseError, std::optional<QString>());
    runInBackground<PatcherReleaseCheck::Result>(
        *m_services.executor, this, Executor::Priority::UserInitiated, m_services.releaseListing,
        [this](PatcherReleaseCheck::Result result) {
            publish(m_resources, &ResourceCheckState::checkingOfficialReleases, false);
            // On failure the stored checks are left untouched, so an earlier list is neither
            // replaced nor saved again.
            if (const auto *failure = std::get_if<ToolFailure>(&result)) {
                publish(m_resources, &ResourceCheckState::officialReleaseError,
                        std::optional<QString>(failure->message));
                emit announcementRequested(failure->message);
                return;
            }
            // Changes a copy of the whole set, so the macOS update answer kept beside the releases
            // survives both the publishing and the saving.
            ResourceChecks checks = m_resources.resourceChecks;
            checks.releases =
                OfficialReleaseSnapshot::from(std::get<QList<UpstreamPatcherRelease>>(result), m_services.now());
            publish(m_resources, &ResourceCheckState::resourceChecks, std::move(checks));
            saveResourceChecks();
            emit announcementRequested(QString::fromUtf8(kReleasesChecked));
        });
}

void PreflightModel::checkMacOSUpdates(const std::optional<QString> &version, const std::optional<QString> &build)
{
    if (m_resources.checkingMacOSUpdates)
        return;
    publish(m_resources, &ResourceCheckState::checkingMacOSUpdates, true);
    emit announcementRequested(QString::fromUtf8(kAskingSoftwareUpdate));
    // The time is read here, as the check starts, and handed to the worker; the release check
    // above takes its time when the answer arrives.
    runInBackground<MacOSUpdateStatus>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [check = m_services.macOSUpdates, version, build, now = m_services.now()] {
            return check(version, build, now);
        },
        [this](MacOSUpdateStatus status) {
            publish(m_resources, &ResourceCheckState::checkingMacOSUpdates, false);
            // A failed check goes into a field of its own, so the last good answer in
            // resourceChecks stays in place.
            if (status.state == MacOSUpdateStatus::State::Unavailable) {
                // Read before the status is moved away in the next statement.
                const QString message = status.message.value_or(QString::fromUtf8(kSoftwareUpdateFailed));
                publish(m_resources, &ResourceCheckState::macOSUpdateFailure,
                        std::optional<MacOSUpdateStatus>(std::move(status)));
                emit announcementRequested(message);
                return;
            }
            publish(m_resources, &ResourceCheckState::macOSUpdateFailure, std::optional<MacOSUpdateStatus>());
            QString announcement = QString::fromUtf8(kNoMacOSUpdate);
            // The text is made while status still holds its updates; it is moved into the checks
            // below. An available update with an empty list is announced as “a macOS update”.
            if (status.state == MacOSUpdateStatus::State::UpdateAvailable)
                announcement = QStringLiteral("Software Update offers %1.")
                                   .arg(status.updates.isEmpty() ? QStringLiteral("a macOS update")
                                                                 : status.updates.first().title);
            ResourceChecks checks = m_resources.resourceChecks;
            checks.macOSUpdates = std::move(status);
            publish(m_resources, &ResourceCheckState::resourceChecks, std::move(checks));
            // Saved after publishing, so a failed write doesn't hold back the answer on screen.
            saveResourceChecks();
            emit announcementRequested(announcement);
        });
}

void PreflightModel::saveResourceChecks()
{
    // The published answer stands; the next launch shows the previous saved one.
    try {
        // Both kinds of check are written together. Only a FileError is absorbed; another kind of
        // exception would pass on to the caller.
        m_resourceStore.save(m_resources.resourceChecks);
    } catch (const FileError &) {
    }
}

} // namespace corbelan
