#include "models/PreflightModel.h"

#include "foundation/AtomicFile.h"
#include "kit/RecoveryKitVerificationCache.h"
#include "media/AppleInstallerUSBCommand.h"
#include "models/Executor.h"
#include "models/ModelTimers.h"
#include "platform/VolumeWatching.h"
#include "system/OfficialReleaseSnapshot.h"
#include "system/TimeMachineScanner.h"

namespace corbelan {
namespace {

// What one connected-USB scan read.
struct USBReadings
{
    RecoveryUSBScan scan;
    StorageInventory storage;
};

// What one preparation scan read.
struct PreparationReadings
{
    TimeMachineStatus timeMachine;
    StorageInventory storage;
    QList<LocalInstaller> installers;
    PatcherStatus patcher;
};

} // namespace

PreflightModel::PreflightModel(PreflightServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_resourceStore(m_services.resourceChecksFile)
{
    Q_ASSERT(m_services.executor && m_services.timers && m_services.now);
    m_resourceChecks = m_resourceStore.load();
    if (!m_services.volumeWatching)
        return;
    // The handlers run on this thread while the watch lives; the model destroys it first.
    VolumeWatching::Handlers handlers;
    handlers.volume = [this](const VolumeEvent &) { volumesChanged(); };
    // Disks built into this computer never hold a recovery kit or an installer.
    handlers.disk = [this](const DiskEvent &event) {
        if (event.internal != std::optional<bool>(true))
            volumesChanged();
    };
    m_volumeWatch = m_services.volumeWatching->watch(std::move(handlers));
}

PreflightModel::~PreflightModel()
{
    // The watch goes first, so no event reaches a half-destroyed model.
    m_volumeWatch.reset();
    m_pollTimer.reset();
}

bool PreflightModel::isDownloading() const
{
    using Phase = PatcherDownloader::State::Phase;
    return m_download.phase == Phase::Downloading || m_download.phase == Phase::Verifying;
}

bool PreflightModel::installerUSBWorking() const
{
    return m_installerUSBGuide && m_installerUSBGuide->isWorking();
}

void PreflightModel::setInstallers(QList<LocalInstaller> installers)
{
    const QList<LocalInstaller> old = m_installers;
    publish(m_installers, std::move(installers), &PreflightModel::installersChanged);
    if (old != m_installers)
        emit installerListReplaced();
}

// --- The preparation scan ---------------------------------------------------------------------

void PreflightModel::refresh()
{
    if (m_scanning)
        return;
    publish(m_scanning, true, &PreflightModel::scanningChanged);
    const quint64 generation = ++m_generation;
    const quint64 readNumber = ++m_timeMachineReads;
    const PreflightServices &services = m_services;
    runInBackground<PreparationReadings>(
        *services.executor, this, Executor::Priority::UserInitiated,
        [timeMachine = services.timeMachine, storage = services.storage, installers = services.installers,
         patcher = services.patcher] {
            PreparationReadings readings;
            readings.timeMachine = timeMachine->read();
            readings.storage = storage(readings.timeMachine);
            readings.installers = installers();
            readings.patcher = patcher();
            return readings;
        },
        [this, generation, readNumber](PreparationReadings readings) {
            if (generation != m_generation)
                return;
            const bool running = readings.timeMachine.state == TimeMachineStatus::State::Running;
            const bool shown = applyTimeMachine(readings.timeMachine, readNumber);
            publish(m_storage, std::optional<StorageInventory>(std::move(readings.storage)),
                    &PreflightModel::storageChanged);
            setInstallers(std::move(readings.installers));
            publish(m_patcher, std::optional<PatcherStatus>(std::move(readings.patcher)),
                    &PreflightModel::patcherChanged);
            publish(m_scanning, false, &PreflightModel::scanningChanged);
            if (running && shown)
                pollBackup();
        });
}

bool PreflightModel::applyTimeMachine(const TimeMachineStatus &reading, quint64 readNumber)
{
    // A read that started before the one already shown may describe a backup that has ended.
    if (readNumber < m_newestTimeMachineRead)
        return false;
    m_newestTimeMachineRead = readNumber;
    publish(m_timeMachine, std::optional<TimeMachineStatus>(reading), &PreflightModel::timeMachineChanged);
    return true;
}

// --- Time Machine backup and its poll ---------------------------------------------------------

void PreflightModel::backUpNow()
{
    if (m_startingBackup)
        return;
    if (m_timeMachine && m_timeMachine->state == TimeMachineStatus::State::Running)
        return;
    publish(m_startingBackup, true, &PreflightModel::startingBackupChanged);
    publish(m_backupMessage, std::optional<QString>(), &PreflightModel::backupMessageChanged);
    runInBackground<std::optional<QString>>(
        *m_services.executor, this, Executor::Priority::UserInitiated, m_services.startBackup,
        [this](std::optional<QString> reason) {
            publish(m_startingBackup, false, &PreflightModel::startingBackupChanged);
            if (reason) {
                publish(m_backupMessage, std::optional<QString>(QString::fromUtf8(kBackupFailedPrefix) + *reason),
                        &PreflightModel::backupMessageChanged);
            } else {
                publish(m_backupMessage, std::optional<QString>(QString::fromUtf8(kBackupStarted)),
                        &PreflightModel::backupMessageChanged);
                pollBackup();
            }
            emit announcementRequested(*m_backupMessage);
        });
}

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
    const quint64 readNumber = ++m_timeMachineReads;
    runInBackground<TimeMachineStatus>(
        *m_services.executor, this, Executor::Priority::Utility,
        [reader = m_services.timeMachine] { return reader->read(); },
        [this, timer, readNumber](TimeMachineStatus reading) {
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
    ScenarioReset reset;
    reset.kitResult = !(work.kitOperation && work.kitOperation->isRunning());
    reset.installerUSBGuide = !(work.installerUSBGuide && work.installerUSBGuide->isWorking());
    reset.appleFetchMessage = !work.fetchingAppleInstaller;
    reset.releaseCheck = !work.checkingReleases;
    reset.download = work.download.phase != Phase::Downloading && work.download.phase != Phase::Verifying;
    return reset;
}

void PreflightModel::scenarioChanged()
{
    const ScenarioReset reset =
        scenarioReset({m_kitOperation, m_installerUSBGuide, m_fetchingAppleInstaller, m_checkingReleases, m_download});
    m_usbOffer.reset();
    m_usbRefreshPending = false;
    ++m_usbGeneration;
    publish(m_recoveryUSB, std::optional<RecoveryUSBScan>(), &PreflightModel::recoveryUSBChanged);
    publish(m_verifyingRecoveryUSB, false, &PreflightModel::verifyingRecoveryUSBChanged);
    if (reset.kitResult) {
        publish(m_kitOperation, std::optional<KitOperation>(), &PreflightModel::kitOperationChanged);
        publish(m_kitError, std::optional<QString>(), &PreflightModel::kitErrorChanged);
    }
    publish(m_pendingKitCopy, std::optional<PendingKitCopy>(), &PreflightModel::pendingKitCopyChanged);
    if (reset.installerUSBGuide)
        publish(m_installerUSBGuide, std::optional<InstallerUSBGuide>(), &PreflightModel::installerUSBGuideChanged);
    if (reset.appleFetchMessage)
        publish(m_appleFetchMessage, std::optional<QString>(), &PreflightModel::appleFetchMessageChanged);
    publish(m_backupMessage, std::optional<QString>(), &PreflightModel::backupMessageChanged);
    if (reset.releaseCheck) {
        publish(m_releaseCheck, std::optional<QString>(), &PreflightModel::releaseCheckChanged);
        publish(m_newerReleasePage, std::optional<QUrl>(), &PreflightModel::newerReleasePageChanged);
    }
    if (reset.download) {
        publish(m_download, PatcherDownloader::State(), &PreflightModel::downloadChanged);
        publish(m_downloadVersion, std::optional<QString>(), &PreflightModel::downloadVersionChanged);
    }
}

// --- Connected-USB scans ----------------------------------------------------------------------

void PreflightModel::volumesChanged()
{
    publish(m_installerCreationRevision, m_installerCreationRevision + 1,
            &PreflightModel::installerCreationRevisionChanged);
    // Every kit is verified afresh: the drive at a mount point may be another one now.
    if (m_services.kitVerifications)
        m_services.kitVerifications->invalidate();
    // A running scan may describe the drives as they were.
    if (m_verifyingRecoveryUSB)
        m_usbRefreshPending = true;
    publish(m_recoveryUSB, std::optional<RecoveryUSBScan>(), &PreflightModel::recoveryUSBChanged);
    if (m_installerUSBGuide && m_installerUSBGuide->stage == InstallerUSBGuide::Stage::Choose) {
        InstallerUSBGuide guide = *m_installerUSBGuide;
        guide.choices.clear();
        guide.selected.reset();
        guide.acknowledged = false;
        publish(m_installerUSBGuide, std::optional<InstallerUSBGuide>(std::move(guide)),
                &PreflightModel::installerUSBGuideChanged);
    }
    // A burst of events gives one scan, a quarter second after the last one.
    m_volumeRefreshWork = m_services.timers->once(kVolumeSettleDelay, this, [this] {
        m_volumeRefreshWork.reset();
        if (installerUSBWorking()) {
            m_usbRefreshPending = true;
            return;
        }
        verifyRecoveryUSB(m_usbOffer);
    });
}

void PreflightModel::setRecoveryUSBOffer(const std::optional<PatcherDownloadOffer> &offer)
{
    m_usbOffer = offer;
}

void PreflightModel::verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer)
{
    m_usbOffer = offer;
    // Drives being written, or already being read, are scanned once that work ends.
    if (installerUSBWorking() || m_verifyingRecoveryUSB || savingKit()) {
        m_usbRefreshPending = true;
        return;
    }
    publish(m_verifyingRecoveryUSB, true, &PreflightModel::verifyingRecoveryUSBChanged);
    const quint64 request = ++m_usbGeneration;
    publish(m_recoveryUSB, std::optional<RecoveryUSBScan>(), &PreflightModel::recoveryUSBChanged);
    emit announcementRequested(QString::fromUtf8(kCheckingUSB));
    runInBackground<USBReadings>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [timeMachine = m_timeMachine, reader = m_services.timeMachine, scan = m_services.usbScan,
         storage = m_services.storage, offer] {
            const std::optional<TimeMachineStatus> reading = timeMachine ? timeMachine : reader->read();
            USBReadings readings;
            readings.scan = scan(reading, offer);
            readings.storage = storage(reading);
            return readings;
        },
        [this, request](USBReadings readings) { completedUSBScan(readings.scan, readings.storage, request); });
}

void PreflightModel::completedUSBScan(const RecoveryUSBScan &scan, const StorageInventory &storage, quint64 request)
{
    if (request != m_usbGeneration)
        return;
    publish(m_verifyingRecoveryUSB, false, &PreflightModel::verifyingRecoveryUSBChanged);
    if (m_usbRefreshPending) {
        m_usbRefreshPending = false;
        verifyRecoveryUSB(m_usbOffer);
        return;
    }
    publish(m_storage, std::optional<StorageInventory>(storage), &PreflightModel::storageChanged);
    publish(m_recoveryUSB, std::optional<RecoveryUSBScan>(scan), &PreflightModel::recoveryUSBChanged);
    if (m_installerUSBGuide && m_installerUSBGuide->stage == InstallerUSBGuide::Stage::Choose) {
        InstallerUSBGuide guide = *m_installerUSBGuide;
        guide.choices = AppleInstallerUSBCommand::eligibleVolumes(storage);
        guide.selected.reset();
        guide.acknowledged = false;
        guide.contents.reset();
        publish(m_installerUSBGuide, std::optional<InstallerUSBGuide>(std::move(guide)),
                &PreflightModel::installerUSBGuideChanged);
    }
    emit announcementRequested(usbAnnouncement(scan));
}

QString PreflightModel::usbAnnouncement(const RecoveryUSBScan &scan)
{
    if (scan.limitation)
        return *scan.limitation;
    const qsizetype count = scan.drives.size();
    if (count == 0)
        return QString::fromUtf8(kNoUSBDrive);
    return QStringLiteral("USB check finished: %1 drive%2 found.").arg(count).arg(count == 1 ? "" : "s");
}

void PreflightModel::restoreLocalKit(const std::optional<QString> &, bool, bool)
{
    // TODO: the remembered folder kit is checked by the recovery-kit jobs, which are not built yet.
}

bool PreflightModel::dismissPendingKitCopy()
{
    if (!m_pendingKitCopy)
        return false;
    publish(m_pendingKitCopy, std::optional<PendingKitCopy>(), &PreflightModel::pendingKitCopyChanged);
    return true;
}

// --- Settings panes and the patcher app -------------------------------------------------------

void PreflightModel::openTimeMachineSettings()
{
    if (!m_services.openSettings || !m_services.openSettings(SettingsPane::TimeMachine))
        emit announcementRequested(QString::fromUtf8(kTimeMachineSettingsUnavailable));
}

void PreflightModel::openSoftwareUpdate()
{
    if (!m_services.openSettings || !m_services.openSettings(SettingsPane::SoftwareUpdate))
        emit announcementRequested(QString::fromUtf8(kSoftwareUpdateUnavailable));
}

void PreflightModel::openInstalledPatcher()
{
    const bool installed = m_patcher && m_patcher->isInstalled();
    if (!installed || !m_services.patcherAppExists || !m_services.patcherAppExists()) {
        publish(m_kitError, std::optional<QString>(QString::fromUtf8(kPatcherMissing)),
                &PreflightModel::kitErrorChanged);
        return;
    }
    if (!m_services.openPatcherApp || !m_services.openPatcherApp())
        publish(m_kitError, std::optional<QString>(QString::fromUtf8(kPatcherNotOpened)),
                &PreflightModel::kitErrorChanged);
}

// --- Resource checks --------------------------------------------------------------------------

void PreflightModel::checkOfficialReleases()
{
    if (m_checkingOfficialReleases)
        return;
    publish(m_checkingOfficialReleases, true, &PreflightModel::checkingOfficialReleasesChanged);
    publish(m_officialReleaseError, std::optional<QString>(), &PreflightModel::officialReleaseErrorChanged);
    runInBackground<PatcherReleaseCheck::Result>(
        *m_services.executor, this, Executor::Priority::UserInitiated, m_services.releaseListing,
        [this](PatcherReleaseCheck::Result result) {
            publish(m_checkingOfficialReleases, false, &PreflightModel::checkingOfficialReleasesChanged);
            if (const auto *failure = std::get_if<ToolFailure>(&result)) {
                publish(m_officialReleaseError, std::optional<QString>(failure->message),
                        &PreflightModel::officialReleaseErrorChanged);
                emit announcementRequested(failure->message);
                return;
            }
            ResourceChecks checks = m_resourceChecks;
            checks.releases =
                OfficialReleaseSnapshot::from(std::get<QList<UpstreamPatcherRelease>>(result), m_services.now());
            publish(m_resourceChecks, std::move(checks), &PreflightModel::resourceChecksChanged);
            saveResourceChecks();
            emit announcementRequested(QString::fromUtf8(kReleasesChecked));
        });
}

void PreflightModel::checkMacOSUpdates(const std::optional<QString> &version, const std::optional<QString> &build)
{
    if (m_checkingMacOSUpdates)
        return;
    publish(m_checkingMacOSUpdates, true, &PreflightModel::checkingMacOSUpdatesChanged);
    emit announcementRequested(QString::fromUtf8(kAskingSoftwareUpdate));
    runInBackground<MacOSUpdateStatus>(
        *m_services.executor, this, Executor::Priority::UserInitiated,
        [check = m_services.macOSUpdates, version, build, now = m_services.now()] {
            return check(version, build, now);
        },
        [this](MacOSUpdateStatus status) {
            publish(m_checkingMacOSUpdates, false, &PreflightModel::checkingMacOSUpdatesChanged);
            if (status.state == MacOSUpdateStatus::State::Unavailable) {
                const QString message = status.message.value_or(QString::fromUtf8(kSoftwareUpdateFailed));
                publish(m_macOSUpdateFailure, std::optional<MacOSUpdateStatus>(std::move(status)),
                        &PreflightModel::macOSUpdateFailureChanged);
                emit announcementRequested(message);
                return;
            }
            publish(m_macOSUpdateFailure, std::optional<MacOSUpdateStatus>(),
                    &PreflightModel::macOSUpdateFailureChanged);
            QString announcement = QString::fromUtf8(kNoMacOSUpdate);
            if (status.state == MacOSUpdateStatus::State::UpdateAvailable)
                announcement = QStringLiteral("Software Update offers %1.")
                                   .arg(status.updates.isEmpty() ? QStringLiteral("a macOS update")
                                                                 : status.updates.first().title);
            ResourceChecks checks = m_resourceChecks;
            checks.macOSUpdates = std::move(status);
            publish(m_resourceChecks, std::move(checks), &PreflightModel::resourceChecksChanged);
            saveResourceChecks();
            emit announcementRequested(announcement);
        });
}

void PreflightModel::saveResourceChecks()
{
    // The published answer stands; the next launch shows the previous saved one.
    try {
        m_resourceStore.save(m_resourceChecks);
    } catch (const FileError &) {
    }
}

} // namespace corbelan
