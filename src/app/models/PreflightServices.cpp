/*
 * Puts together the services the preparation controller works with on this computer. system()
 * first makes the shared parts, among them the tool runner, the installer scanner and the kit
 * verification cache, and then fills the struct with functions that capture them. Those captures
 * are shared pointers, so a part lives as long as a service that uses it. Two helpers add the
 * services for patcher packages and Apple installers before the struct is returned. The kit
 * functions take their parts as arguments, and passing them the same cache is what lets kit jobs,
 * drive scans and remembered kits share results.
 */
#include "models/PreflightServices.h"

#include "kit/CopyfileKitCopier.h"
#include "kit/OfflineKitIntegrityVerifier.h"
#include "kit/RecoveryKitVerificationCache.h"
#include "kit/RecoveryToolsVolumeInspector.h"
#include "kit/RecoveryUSBVerifier.h"
#include "kit/SavedRecoveryKitStore.h"
#include "media/AppleInstallerCatalog.h"
#include "media/AppleInstallerFetch.h"
#include "media/AppleInstallerFetchPolicy.h"
#include "media/AppleInstallerVerification.h"
#include "media/CurlDownloadTransport.h"
#include "media/DownloadStaging.h"
#include "media/InstallerAndPatcherScanner.h"
#include "media/PatcherDownloadRegistry.h"
#include "media/PkgutilSignatureChecker.h"
#include "models/Executor.h"
#include "models/FileDialogs.h"
#include "models/FileReveal.h"
#include "models/ModelTimers.h"
#include "models/PlainAlert.h"
#include "platform/LinuxVolumeIdentity.h"
#include "platform/PlatformServices.h"
#include "process/ProcessToolRunner.h"
#include "system/MacOSUpdateCheck.h"
#include "system/ResourceCheckStore.h"
#include "system/StorageScanner.h"
#include "system/TimeMachineAction.h"
#include "system/TimeMachineScanner.h"

#include <QApplication>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QUrl>

namespace corbelan {
namespace {

// The patcher project's official release listing, ten releases.
constexpr const char *kReleaseListing =
    "https://api.github.com/repos/dortania/OpenCore-Legacy-Patcher/releases?per_page=10";

// True comes back only for a click on the confirming button or its keyboard equivalent. Closing
// the box or pressing Escape counts as the declining button, the only one with the reject role,
// and gives false.
bool askToConfirm(const Confirmation &question)
{
    // With no active window the parent is null and the box stands on its own.
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Question);
    // The question may name an installer from Apple's catalog: shown as given, never as markup.
    setPlainAlertText(box, question.message, question.informativeText);
    QPushButton *confirm = box.addButton(question.confirmTitle, QMessageBox::AcceptRole);
    box.addButton(question.cancelTitle, QMessageBox::RejectRole);
    // Return therefore confirms, so a caller's question should be worded with that in mind.
    box.setDefaultButton(confirm);
    // Blocks the caller in a nested event loop until an answer is given, so other events of the
    // main thread can still be handled meanwhile.
    box.exec();
    return box.clickedButton() == static_cast<QAbstractButton *>(confirm);
}

// Patcher packages: the registry, the signature checker and the downloader.
void addPackageServices(PreflightServices &services, bool development)
{
    // pkgutil is missing here, so no package verifies; the runner lives as long as the checker.
    const auto packageRunner = std::make_shared<ProcessToolRunner>();
    // The checker is built on a reference to the runner. The deleter holds the runner's shared
    // pointer, so the checker is deleted first and the runner is let go only afterwards. A plain
    // make_shared of the checker would leave that reference dangling once this function returned.
    const std::shared_ptr<const PackageSignatureChecking> signatures(
        new PkgutilSignatureChecker(*packageRunner),
        [packageRunner](const PackageSignatureChecking *checker) { delete checker; });
    services.patcherRegistryFile = PatcherDownloadRegistry::defaultFile(development);
    services.packageSignatures = signatures;
    // Downloads use the same checker as the later recheck through packageSignatures. Each call
    // gets a transport of its own.
    services.makeDownloader = [signatures](const PatcherDownloadRegistry &registry, DispatchQueue callbackQueue) {
        // Each downloader verifies once, so a pool thread keeps its verification in order.
        PatcherDownloader::Services parts{
            std::make_shared<CurlDownloadTransport>(DownloadStaging::defaultFolder()),
            registry,
            signatures,
            &PatcherDownloader::availableSpace,
            [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); },
            std::move(callbackQueue)};
        return PatcherDownloader::create(std::move(parts));
    };
    // A new release check for each call keeps no state between calls, which matters because
    // readers may run on several threads at once.
    services.patcherReleases = [](const PatcherDownloadOffer &offer) { return PatcherReleaseCheck().fetch(offer); };
    // macOS Installer does not exist here, and a package is never handed to another program.
    services.openPackage = [](const QString &) { return false; };
}

// Apple's installer list, fetch and the check of what arrived.
void addAppleInstallerServices(PreflightServices &services, const std::shared_ptr<InstallerAndPatcherScanner> &scanner,
                               const PlatformServices &platform)
{
    services.makeAppleCatalog = [](AppleToolProcess::Delivery delivery) {
        return std::make_unique<AppleInstallerCatalog>(std::move(delivery));
    };
    services.makeAppleFetch = [](AppleToolProcess::Delivery delivery) {
        return std::make_unique<AppleInstallerFetch>(std::move(delivery));
    };
    // The signature reader is copied out of `platform`, because this function is called long after
    // that reference has ended. The scanner is shared for the same reason.
    services.verifyAppleInstaller = [scanner, codeSignatures = platform.codeSignatures](
                                        const AppleFullInstaller &requested, std::function<bool()> isCancelled) {
        // The answer starts as "not found", together with a list read at this moment. An earlier
        // list could lack the installer that was just fetched.
        AppleInstallerCheck check{ToolFailure{AppleInstallerVerification::kNotFoundSentence},
                                  scanner->localInstallers()};
        // Without a signature reader nothing can be verified, so the starting failure is returned,
        // still with the fresh list.
        if (!codeSignatures)
            return check;
        // Takes a copy of `isCancelled`, which is needed again below, where it is also passed to
        // the verification itself.
        const ProcessToolRunner cancellable(isCancelled);
        // Never cancelled, so a mounted image is always detached.
        const ProcessToolRunner cleanup;
        // Searches the list read above instead of scanning again, so the result and the list
        // handed back describe the same moment.
        check.result = AppleInstallerVerification::verifyDownload(
            requested, check.scanned, cancellable, cleanup, isCancelled,
            AppleInstallerVerification::defaultValidation(*codeSignatures), QDir::tempPath());
        return check;
    };
}

} // namespace

// Returns a factory and starts no job. The parts are captured by value, so the factory can be kept
// after the caller's own variables are gone.
PreflightServices::KitOperations PreflightServices::kitOperations(std::shared_ptr<const ToolRunning> runner,
                                                                  std::shared_ptr<RecoveryKitVerificationCache> cache,
                                                                  std::shared_ptr<const VolumeIdentityReading> identity,
                                                                  const QString &mountRoot,
                                                                  RecoveryKitOperation::Clock clock)
{
    return [runner, cache, identity, mountRoot, clock](const OfflineKit::Context &context,
                                                       const RecoveryKitOperation::Destination &destination) {
        // Each job gets its own inspector and copier, and the date is read when the job is built,
        // not when the factory is. The folder check goes through the shared cache, so what a job
        // proves can answer a later scan.
        return std::make_shared<RecoveryKitOperation>(
            context, destination, RecoveryToolsVolumeInspector(runner, mountRoot),
            std::make_shared<CopyfileKitCopier>(), QDateTime::currentDateTime(),
            RecoveryKitOperation::Probes{
                .volumeIdentity = [identity](const QString &path) { return identity->identity(path); },
                .freeSpace = {},
                .clock = clock,
                .verifyFolder = cachedKitCheck(cache)});
    };
}

RecoveryKitOperation::VerifyFolder PreflightServices::cachedKitCheck(
    std::shared_ptr<RecoveryKitVerificationCache> cache)
{
    return [cache](const QString &folder, const std::function<bool(const KitVerificationProgress &)> &progress) {
        // The inner function holds `progress` by reference, so this relies on the cache calling it
        // before verifyAndStore returns. It must not be kept for later.
        return cache->verifyAndStore(folder, [&progress](const QString &kit) {
            return OfflineKitIntegrityVerifier::verifyWithProgress(kit, progress);
        });
    };
}

std::shared_ptr<const SavedRecoveryKitStore> PreflightServices::rememberedKits(
    const QString &file, std::shared_ptr<RecoveryKitVerificationCache> cache,
    std::shared_ptr<const VolumeIdentityReading> volumes, const QString &mountTable)
{
    // A kit checked by the job that saved it, and unchanged since, is not hashed again, except
    // before it is opened for use; that fresh result replaces the kept one.
    return std::make_shared<SavedRecoveryKitStore>(
        file, std::move(volumes), mountTable, [cache](const QString &folder, SavedRecoveryKitStore::Check check) {
            const auto verify = [](const QString &kit) { return OfflineKitIntegrityVerifier::verify(kit); };
            if (check == SavedRecoveryKitStore::Check::Fresh)
                return cache->verifyAndStore(folder, verify);
            if (std::optional<OfflineKitIntegrity> checked = cache->verifyIfNeeded(folder))
                return *checked;
            // Reached when the cache has no answer for the folder. The kit is then hashed
            // directly, and this result is returned without being stored.
            return verify(folder);
        });
}

PreflightServices PreflightServices::system(const PlatformServices &platform, bool development,
                                            std::shared_ptr<const ToolRunning> runner, const QString &mountRoot)
{
    // Never cancelled: each scan runs to the end of its tools' time limits.
    if (!runner)
        runner = std::make_shared<ProcessToolRunner>();
    // Copied out of `platform` so that the storage reader below can capture it and outlive the
    // reference.
    const auto volumes = platform.mountedVolumes;
    // One scanner answers for the installer list, the patcher status and the check of a fetched
    // installer. These may be asked on different threads at the same time, so it must not gain
    // state that changes during a scan.
    const auto scanner = std::make_shared<InstallerAndPatcherScanner>(
        runner, InstallerAndPatcherScanner::kApplicationsFolder, InstallerAndPatcherScanner::kRootPatchRecord,
        InstallerAndPatcherScanner::kPatcherApp);

    PreflightServices services;
    services.executor = std::make_shared<ThreadPoolExecutor>();
    services.timers = std::make_shared<QtModelTimers>();
    // UTC here, while kit jobs take local time. QDateTime compares the two correctly as moments,
    // but their printed forms differ.
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    services.timeMachine = std::make_shared<TimeMachineScanner>(runner);
    // A scanner is made for each reading, so overlapping readings share only the runner and the
    // volume reader.
    services.storage = [runner, volumes](const std::optional<TimeMachineStatus> &backups) {
        return StorageScanner(runner, volumes).read(backups);
    };
    services.installers = [scanner] { return scanner->localInstallers(); };
    services.patcher = [scanner] { return scanner->patcherStatus(); };
    // One cache serves the scans, the kit jobs and the remembered kit, so a kit written and proved
    // by a job is not hashed again until something in it changes.
    const std::shared_ptr<const VolumeIdentityReading> identity =
        platform.volumeIdentity ? platform.volumeIdentity : std::make_shared<LinuxVolumeIdentity>();
    // The cache uses the same identity reader as the kit jobs and the remembered kits below, so
    // they agree on which volume a path belongs to.
    const auto cache = std::make_shared<RecoveryKitVerificationCache>(
        [identity](const QString &path) { return identity->identity(path); });
    services.kitVerifications = cache;
    services.usbScan = [runner, cache, mountRoot](const std::optional<TimeMachineStatus> &backups,
                                                  const std::optional<PatcherDownloadOffer> &offer) {
        // The empty arguments fill the places before the last one, the kit check. Unlike the
        // remembered kits, a scan does no direct hashing of its own when the cache has no answer;
        // the empty result goes to the verifier.
        return RecoveryUSBVerifier(runner, mountRoot, {}, {}, {}, {},
                                   [cache](const QString &folder) { return cache->verifyIfNeeded(folder); })
            .scan(backups, offer);
    };
    services.kitOperation = kitOperations(runner, cache, identity, mountRoot);
    // The kit locations sit beside the resource checks: only the folder of that path is kept and
    // the file name replaced. The development choice thus applies to both files without being made
    // twice.
    services.kitLocations = rememberedKits(QFileInfo(ResourceCheckStore::defaultFile(development))
                                               .dir()
                                               .filePath(QStringLiteral("RecoveryKitLocations.json")),
                                           cache, identity);
    services.chooseFolder = askForFolder;
    services.showInFolder = revealInFileManager;
    services.installerUSB = InstallerUSBServices::system(runner, platform.codeSignatures, development);
    services.startBackup = [runner] { return TimeMachineAction::startBackup(*runner); };
    services.releaseListing = [] { return PatcherReleaseCheck().fetch(QString::fromLatin1(kReleaseListing)); };
    // The versions are optional and are passed on as given, with the caller's time as the time of
    // the check.
    services.macOSUpdates = [runner](const std::optional<QString> &version, const std::optional<QString> &build,
                                     const QDateTime &checkedAt) {
        return MacOSUpdateCheck::run(*runner, version, build, checkedAt);
    };
    services.resourceChecksFile = ResourceCheckStore::defaultFile(development);

    addPackageServices(services, development);
    // Has to come after the scanner is made, since the Apple check keeps a share of it.
    addAppleInstallerServices(services, scanner, platform);
    // Measured at each call and not once at start, because free space changes while the program
    // runs.
    services.appleDownloadSpace = [] { return AppleInstallerFetchPolicy::availableForDownload(QStringLiteral("/")); };
    // False when the file is missing and also when it is there but may not be run.
    services.appleToolAvailable = [] { return QFileInfo(AppleInstallerCatalog::kExecutable).isExecutable(); };
    services.chooseSaveFile = askForSaveFile;
    services.confirm = askToConfirm;
    // May be null, in which case no volume events are watched.
    services.volumeWatching = platform.volumeWatching;
    // System Settings has no Time Machine or Software Update pane here.
    services.openSettings = [](SettingsPane) { return false; };
    // Looked up anew at each call, so an app installed or removed meanwhile is noticed. A link
    // whose target is gone counts as absent.
    services.patcherAppExists = [] { return QFileInfo::exists(InstallerAndPatcherScanner::kPatcherApp); };
    services.openPatcherApp = [] {
        // The path has to become a file URL first. True means only that the desktop accepted the
        // request; the app can still fail to start.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(InstallerAndPatcherScanner::kPatcherApp));
    };
    return services;
}

} // namespace corbelan
