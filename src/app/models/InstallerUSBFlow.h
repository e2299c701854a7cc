#pragma once

#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBReport.h"
#include "media/InstallerUSBRunning.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "models/InstallerUSBGuide.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

class MainThreadMailbox;
class TimerHandle;
struct PreflightServices;

// What the installer-USB flow reads and changes of the preparation controller. Main thread.
class InstallerUSBFlowHost
{
public:
    virtual ~InstallerUSBFlowHost() = default;

    [[nodiscard]] virtual const std::optional<InstallerUSBGuide> &guide() const = 0;
    virtual void publishGuide(std::optional<InstallerUSBGuide> guide) = 0;
    [[nodiscard]] virtual const std::optional<StorageInventory> &storage() const = 0;
    virtual void publishStorage(const StorageInventory &storage) = 0;
    [[nodiscard]] virtual const std::optional<TimeMachineStatus> &timeMachine() const = 0;
    [[nodiscard]] virtual const std::optional<RecoveryUSBScan> &recoveryUSB() const = 0;
    virtual void publishRecoveryUSB(const RecoveryUSBScan &scan) = 0;
    [[nodiscard]] virtual bool verifyingRecoveryUSB() const = 0;
    [[nodiscard]] virtual bool savingKit() const = 0;
    [[nodiscard]] virtual const std::optional<KitOperation> &kitOperation() const = 0;
    [[nodiscard]] virtual QList<RecoveryToolsVolumeSelection> usbDestinations() const = 0;
    virtual void confirmKitCopy(const PendingKitCopy &request, const std::optional<PatcherDownloadOffer> &offer) = 0;
    virtual void verifyRecoveryUSB(const std::optional<PatcherDownloadOffer> &offer) = 0;
    virtual void refresh() = 0;
    // Scans, kit results and kit verifications made before a creation no longer count.
    virtual void invalidateInstallerEvidence() = 0;
    virtual void announce(const QString &message) = 0;
};

// The installer-USB creation and its follow-up: the checks before erasing, the privileged run
// with its 0.5 s tick, the reading back of the new USB, the recovery kit onto it and the manual
// Terminal path. Every change of the guide goes through the host, on the main thread; work off
// it applies its result only while the guide that asked for it is still the published one.
class InstallerUSBFlow final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTick{500};
    static constexpr qsizetype kContentsLimit = 200;
    static constexpr qsizetype kContentsShown = 6;
    static constexpr qsizetype kInstallerSearchLimit = 500;
    static constexpr qsizetype kLogLines = 12;
    static constexpr int kFailureLogLines = 40;
    static constexpr std::chrono::milliseconds kQuitWait{8000};
    static constexpr std::chrono::milliseconds kQuitSlice{100};

    static inline const QString kPackageUnavailable = QStringLiteral(
        "The selected OCLP package is unavailable. Turn off Include verified OCLP package, or download it in "
        "Preparation.");
    static inline const QString kPackageNotVerified = QStringLiteral(
        "The OCLP package is missing or no longer verifies. Nothing was erased. Download it again in Preparation.");
    static inline const QString kDriveNotConfirmed = QStringLiteral(
        "Tessary couldn't confirm a safe external USB and partition layout. No files were erased. Reconnect the USB "
        "and refresh; if it has multiple partitions, use a separate empty drive.");
    static inline const QString kNoPartitionMap = QStringLiteral(
        "This USB has no partition map, so the installer can’t be made on it. No files were erased. Erase it with "
        "the GUID partition layout, then choose it again.");
    static inline const QString kInstallerNotTrusted = QStringLiteral(
        "Tessary couldn’t confirm this installer is Apple’s, so it didn’t run it. Download it again from Tessary or "
        "Apple.");
    static inline const QString kFilesFailed =
        QStringLiteral("Tessary couldn't prepare its progress files, so nothing was erased.");
    static inline const QString kDeclined = QStringLiteral("You didn't approve it, so nothing was changed.");
    static inline const QString kNothingErased = QStringLiteral(" Nothing was erased.");
    static inline const QString kAskingPassword = QStringLiteral("macOS will ask for your administrator password.");
    static inline const QString kStoppedAnnouncement = QStringLiteral("Stopped. The USB isn't a usable installer.");
    static inline const QString kNoOutput = QStringLiteral("No output yet.");
    static inline const QString kNotRediscovered =
        QStringLiteral("Tessary couldn't confirm which drive Apple's tool wrote to, so it didn't copy anything. Choose "
                       "the drive again with Check USB.");
    static inline const QString kLayoutNotReady =
        QStringLiteral("Installer files were found, but the physical USB's GUID/EFI layout is not ready. Do not rely "
                       "on this USB until the partition map is corrected.");
    static inline const QString kNotConfirmed =
        QStringLiteral("The installer wasn't confirmed, so the recovery kit wasn't added.");
    static inline const QString kKitDriveUnknown =
        QStringLiteral("Tessary couldn't confirm which drive to copy to. Choose it again with Check USB.");
    static inline const QString kKitNotWritable =
        QStringLiteral("The installer volume isn't writable for the kit right now.");
    // A kit copy refused because another kit job or a USB check was running.
    static inline const QString kKitNotStarted =
        QStringLiteral("The recovery kit wasn’t copied because another USB check or kit job was running. Try again "
                       "when it has finished.");
    static inline const QString kNeedsGUID =
        QStringLiteral("Use the guided installer creator to prepare this USB as GUID first. The raw Terminal command "
                       "cannot repair its partition map.");
    static inline const QString kPackageUnavailableTerminal = QStringLiteral(
        "The selected OCLP package is unavailable. Deselect it or download and verify it in Preparation.");
    static inline const QString kDriveChanged =
        QStringLiteral("That drive changed or was unplugged, so nothing was prepared. Choose the drive again.");
    static inline const QString kCopyFailed = QStringLiteral("The command couldn't be copied. Please try again.");
    static inline const QString kTerminalUnavailable =
        QStringLiteral("No terminal app is available here. The command is copied: paste it into a terminal window.");

    // `services` must outlive the flow.
    InstallerUSBFlow(const PreflightServices &services, InstallerUSBFlowHost &host, QObject *parent = nullptr);
    ~InstallerUSBFlow() override;

    // A guide is authorising or creating: a privileged run may be writing to a drive.
    [[nodiscard]] bool running() const;
    // The last 12 lines of the run's log; none without a run.
    [[nodiscard]] std::optional<QString> logText() const;

    void prepare(const LocalInstaller &installer, const InstallerUSBConfig &config);
    void select(std::optional<qsizetype> index);
    void acknowledge(bool value);
    void setIncludePatcher(bool value);
    void setIncludeKit(bool value);
    void setShowLog(bool value);
    void confirm();
    void stop();
    // Asks the run to stop and waits until its result is applied or `timeout` passed, turning
    // the event loop in 0.1 s slices meanwhile.
    void stopBeforeQuit(std::chrono::milliseconds timeout = kQuitWait);
    void restartChoice();
    void cancel();

    void addKit();
    void retryKit();
    void recheck();
    void useExisting();
    void finish(const std::optional<PatcherDownloadOffer> &offer);
    void copyCommand();
    // Opens a terminal window, or says that none is available.
    bool openTerminal();

    // The controller published a kit job.
    void kitOperationPublished(const std::optional<KitOperation> &job);
    // Stops the tick and the kit watch and cleans up the run; the guide is left as it is. Called
    // whenever the guide is dropped or replaced.
    void endObservers();

    // The report of the drive the target names: same disk id, same known size, not protected and
    // the same media name; none unless exactly one report qualifies.
    [[nodiscard]] static std::optional<RecoveryUSBReport> rediscoveredDrive(const InstallerUSBTarget &target,
                                                                            const RecoveryUSBScan &scan);
    // What a refusal reason of the privileged script means for the person.
    [[nodiscard]] static QString refusalText(const QString &reason);
    // The log lines the sheet shows: carriage returns as line breaks, empty lines dropped, the
    // last 12.
    [[nodiscard]] static QString logTail(const QString &log);

private:
    struct Findings;
    using ScanCompletion = std::function<void(const RecoveryUSBScan &scan, const StorageInventory &storage)>;

    [[nodiscard]] QList<AppleInstallerUSBCommand::Choice> eligibleChoices(
        const std::optional<StorageInventory> &storage) const;
    [[nodiscard]] std::optional<PatcherDownloadRecord> savedDownload(
        const std::optional<PatcherDownloadOffer> &offer) const;
    void applyChecks(const QUuid &id, const Findings &findings);
    void startCreation(const QUuid &id, const QString &installerPath, const InstallerUSBTarget &target);
    void tick(const QUuid &id);
    void finishCreation(const QUuid &id, const InstallerUSBResult &result);
    void afterCreation(const QUuid &id);
    void scanUSBNow(const std::optional<PatcherDownloadOffer> &offer, ScanCompletion completion);
    void startKitCopy(const QUuid &id);
    void finishKit(const QUuid &id, const KitOperation::Result &result);
    void applyCommand(const QUuid &id, const std::optional<QString> &command);
    // Publishes the guide and says `text` when there is one.
    void publishSaying(InstallerUSBGuide guide, const std::optional<QString> &text);

    const PreflightServices &m_services;
    InstallerUSBFlowHost &m_host;
    std::shared_ptr<MainThreadMailbox> m_mailbox;
    std::shared_ptr<InstallerUSBRun> m_session;
    std::unique_ptr<TimerHandle> m_timer;
    // The guide whose kit copy is being watched.
    std::optional<QUuid> m_kitWatch;
};

} // namespace corbelan
