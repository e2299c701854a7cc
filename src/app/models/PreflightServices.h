#pragma once

#include "kit/OfflineKit.h"
#include "kit/RecoveryKitOperation.h"
#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/AppleToolProcess.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherReleaseCheck.h"
#include "media/PatcherStatus.h"
#include "models/InstallerUSBServices.h"
#include "system/MacOSUpdateStatus.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace corbelan {

class AppleInstallerCatalog;
class AppleInstallerFetch;
class Executor;
class ModelTimers;
class PackageSignatureChecking;
class RecoveryKitVerificationCache;
class SavedRecoveryKitStore;
class TimeMachineReading;
class ToolRunning;
class VolumeIdentityReading;
class VolumeWatching;
struct PlatformServices;

// A System Settings pane the preparation side opens.
enum class SettingsPane { TimeMachine, SoftwareUpdate };

// A folder chooser's words and where it starts.
struct FolderRequest
{
    QString title;
    QString prompt;
    QString message;
    std::optional<QString> startFolder;
};

// A file to save: the panel's words, the proposed name, the one allowed suffix and where it
// starts.
struct SaveFileRequest
{
    QString title;
    QString prompt;
    QString message;
    QString proposedName;
    QString suffix;
    std::optional<QString> startFolder;
};

// A question with a confirming and a declining answer, the confirming one first.
struct Confirmation
{
    QString message;
    QString informativeText;
    QString confirmTitle;
    QString cancelTitle;
};

// What the check of a fetched Apple installer found: the verified installer or why not, and the
// installers the check listed in the applications folder.
struct AppleInstallerCheck
{
    std::variant<LocalInstaller, ToolFailure> result;
    QList<LocalInstaller> scanned;
};

// What the preparation controller works with. system() gives this computer's; tests put
// fixtures in. The readers are called on the executor's threads and must be safe to call from
// several at once; everything else is called on the main thread.
struct PreflightServices
{
    std::shared_ptr<Executor> executor;
    std::shared_ptr<ModelTimers> timers;
    std::function<QDateTime()> now;

    // --- Readers of this Mac (background) ---
    std::shared_ptr<const TimeMachineReading> timeMachine;
    // The storage inventory, with the backup destinations of a Time Machine reading marked.
    std::function<StorageInventory(const std::optional<TimeMachineStatus> &timeMachine)> storage;
    std::function<QList<LocalInstaller>()> installers;
    std::function<PatcherStatus()> patcher;
    // Asks Time Machine for a backup: nothing when it started, else the reason.
    std::function<std::optional<QString>()> startBackup;
    // Reads every connected external drive, read-only, with the Time Machine reading that marks
    // backup disks and the patcher package to look for.
    std::function<RecoveryUSBScan(const std::optional<TimeMachineStatus> &timeMachine,
                                  const std::optional<PatcherDownloadOffer> &offer)>
        usbScan;
    // Kit integrity results, shared with the kit jobs; emptied whenever the volumes change.
    std::shared_ptr<RecoveryKitVerificationCache> kitVerifications;
    // The patcher project's newest releases from its official listing.
    std::function<PatcherReleaseCheck::Result()> releaseListing;
    std::function<MacOSUpdateStatus(const std::optional<QString> &version, const std::optional<QString> &build,
                                    const QDateTime &now)>
        macOSUpdates;

    // Builds the job that writes a recovery kit to a folder or a USB tools volume and proves it.
    using KitOperations = std::function<std::shared_ptr<RecoveryKitOperation>(
        const OfflineKit::Context &context, const RecoveryKitOperation::Destination &destination)>;
    KitOperations kitOperation;
    // The folder kits remembered per plan key; nothing is remembered without it.
    std::shared_ptr<const SavedRecoveryKitStore> kitLocations;

    // --- Main thread ---
    // Asks for a folder; nothing when the person cancels.
    std::function<std::optional<QString>(const FolderRequest &request)> chooseFolder;
    // Shows a file or folder selected in the desktop's file manager; false when no file manager
    // could be asked.
    std::function<bool(const QString &path)> showInFolder;
    // Where the resource checks are kept ("ResourceChecks.json" in the data folder).
    QString resourceChecksFile;
    // Volume and disk events; none watched without it.
    std::shared_ptr<const VolumeWatching> volumeWatching;
    // Opens a settings pane; false when this system has none.
    std::function<bool(SettingsPane pane)> openSettings;
    // Whether the patcher's app exists at its fixed place, and opening it (false on failure).
    std::function<bool()> patcherAppExists;
    std::function<bool()> openPatcherApp;

    // The installer-USB creation's checks, privileged runs, clipboard and terminal.
    InstallerUSBServices installerUSB;
    // --- Patcher packages ---
    // "Downloads.json": the registry of verified packages.
    QString patcherRegistryFile;
    // Builds the downloader of one package download over `registry`; its reports must reach the
    // controller through `callbackQueue`, which runs them on the main thread.
    std::function<std::shared_ptr<PatcherDownloader>(const PatcherDownloadRegistry &registry,
                                                     DispatchQueue callbackQueue)>
        makeDownloader;
    // The installer-signature check of a saved package checked again before it is opened
    // (background).
    std::shared_ptr<const PackageSignatureChecking> packageSignatures;
    // The release listing of an offer, for the newer-release check (background).
    std::function<PatcherReleaseCheck::Result(const PatcherDownloadOffer &offer)> patcherReleases;
    // Hands a verified package to the system's installer; false when this system has none.
    std::function<bool(const QString &packagePath)> openPackage;

    // --- Apple's full installers ---
    // The list runner and the fetch runner, built once each; their events must reach the
    // controller through `delivery`.
    std::function<std::unique_ptr<AppleInstallerCatalog>(AppleToolProcess::Delivery delivery)> makeAppleCatalog;
    std::function<std::unique_ptr<AppleInstallerFetch>(AppleToolProcess::Delivery delivery)> makeAppleFetch;
    // Lists the installers in the applications folder afresh and checks the fetched one among
    // them; stops early once `isCancelled` answers true (background).
    std::function<AppleInstallerCheck(const AppleFullInstaller &requested, std::function<bool()> isCancelled)>
        verifyAppleInstaller;
    // Free bytes for a download into the applications folder; none when unknown.
    std::function<std::optional<qint64>()> appleDownloadSpace;
    // Whether Apple's softwareupdate tool exists on this system; none counts as present.
    std::function<bool()> appleToolAvailable;

    // --- Main thread, asking ---
    // Asks where to save a file; nothing when the person cancels.
    std::function<std::optional<QString>(const SaveFileRequest &request)> chooseSaveFile;
    // Asks a question; true for the confirming answer.
    std::function<bool(const Confirmation &question)> confirm;

    // This computer's readers through the tool runner, the data folder (the development one
    // when `development`), the global thread pool and QTimers. `runner` runs the readers' tools;
    // none means the system's process runner. Drives are looked into only under `mountRoot`.
    [[nodiscard]] static PreflightServices system(const PlatformServices &platform, bool development,
                                                  std::shared_ptr<const ToolRunning> runner = {},
                                                  const QString &mountRoot = QStringLiteral("/Volumes"));

    // The kit jobs: read drives with `runner` under `mountRoot`, tell volumes apart by `identity`,
    // check what they wrote through `cache`, and pace their reports by `clock` (the steady clock
    // when empty).
    [[nodiscard]] static KitOperations kitOperations(std::shared_ptr<const ToolRunning> runner,
                                                     std::shared_ptr<RecoveryKitVerificationCache> cache,
                                                     std::shared_ptr<const VolumeIdentityReading> identity,
                                                     const QString &mountRoot, RecoveryKitOperation::Clock clock = {});
    // The kit job's check of the folder it wrote, through `cache`: fingerprinted before and after
    // the hashing, so the result is cached only for the folder it describes.
    [[nodiscard]] static RecoveryKitOperation::VerifyFolder cachedKitCheck(
        std::shared_ptr<RecoveryKitVerificationCache> cache);
    // The remembered folder kits in `file`, found on the mounts of `mountTable` by `volumes` and
    // checked through `cache`; a fresh check reads every listed file and replaces what it holds.
    [[nodiscard]] static std::shared_ptr<const SavedRecoveryKitStore> rememberedKits(
        const QString &file, std::shared_ptr<RecoveryKitVerificationCache> cache,
        std::shared_ptr<const VolumeIdentityReading> volumes,
        const QString &mountTable = QStringLiteral("/proc/self/mountinfo"));
};

} // namespace corbelan
