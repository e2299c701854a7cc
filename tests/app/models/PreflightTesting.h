#pragma once

#include "HeldExecutor.h"
#include "ManualTimers.h"
#include "core/WaitDeadline.h"
#include "kit/RecoveryKitVerificationCache.h"
#include "kit/SavedRecoveryKitStore.h"
#include "media/AppleInstallerCatalog.h"
#include "media/AppleInstallerFetch.h"
#include "media/DownloadTransport.h"
#include "media/PatcherDownloadRegistry.h"
#include "models/PreflightModel.h"
#include "system/TimeMachineScanner.h"
#include "testing/FixtureSignatureChecking.h"
#include "testing/FixtureVolumeIdentity.h"
#include "testing/FixtureVolumeWatching.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace corbelan::testing {

// A Time Machine reading that answers the state the test set at the moment it is read.
class FixtureTimeMachine final : public TimeMachineReading
{
public:
    TimeMachineStatus read() const override
    {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        TimeMachineStatus status;
        status.state = m_state;
        status.lastBackup = m_lastBackup;
        return status;
    }

    void setState(TimeMachineStatus::State state)
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
    }

    void setLastBackup(const QDateTime &at)
    {
        std::lock_guard lock(m_mutex);
        m_lastBackup = at;
    }

    [[nodiscard]] int reads() const
    {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    TimeMachineStatus::State m_state = TimeMachineStatus::State::Configured;
    std::optional<QDateTime> m_lastBackup;
    mutable int m_reads = 0;
};

// A transfer that records each start, so the test plays the transfer's callbacks itself.
class ScriptedTransport final : public DownloadTransport
{
public:
    struct Handle final : DownloadHandle
    {
        void cancel() override {}
    };
    struct Start
    {
        Progress progress;
        Completion completion;
    };

    std::shared_ptr<DownloadHandle> start(const QString &, RedirectRule, std::optional<qint64>, Progress progress,
                                          Completion completion) override
    {
        starts.append({std::move(progress), std::move(completion)});
        return std::make_shared<Handle>();
    }

    QList<Start> starts;
};

// An offer of the patcher's release `version` as the official project publishes it.
inline PatcherDownloadOffer officialOffer(const QString &version)
{
    PatcherDownloadOffer offer;
    offer.version = version;
    offer.channel = QStringLiteral("stable");
    offer.fileName = QStringLiteral("OpenCore-Patcher.pkg");
    offer.url = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/%1/"
                               "OpenCore-Patcher.pkg")
                    .arg(version);
    offer.size = 4096;
    offer.sha256 = QStringLiteral("5f0e2a6c9b1d4e7f8a3b2c1d0e9f8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e1f");
    offer.releasePage =
        QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/%1").arg(version);
    offer.allowedHosts = {QStringLiteral("github.com")};
    return offer;
}

// An executable shell script `name` in `folder` running `body`; answers its path.
inline QString writeScript(const QTemporaryDir &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder.filePath(name);
    QFile script(path);
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\n" + body);
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Apple's list and fetch run shell scripts written into `folder`, standing in for softwareupdate:
// the list offers macOS Sonoma 14.4.1 and the fetch ends at once. Downloads are agreed to.
inline void scriptAppleTools(PreflightServices &services, const QTemporaryDir &folder)
{
    const QString list =
        writeScript(folder, QStringLiteral("softwareupdate-list"),
                    "echo 'Software Update found the following full installers:'\n"
                    "echo '* Title: macOS Sonoma, Version: 14.4.1, Size: 12695313KiB, Build: 23E224, Deferred: NO'\n");
    const QString fetch = writeScript(folder, QStringLiteral("softwareupdate-fetch"), "true\n");
    services.makeAppleCatalog = [list](AppleToolProcess::Delivery delivery) {
        return std::make_unique<AppleInstallerCatalog>(std::move(delivery), list);
    };
    services.makeAppleFetch = [fetch](AppleToolProcess::Delivery delivery) {
        return std::make_unique<AppleInstallerFetch>(std::move(delivery), fetch);
    };
    services.appleDownloadSpace = [] { return std::optional<qint64>(qint64(500) * 1000 * 1000 * 1000); };
    // The stand-ins replace Apple's tool, so it counts as present.
    services.appleToolAvailable = [] { return true; };
    services.confirm = [](const Confirmation &) { return true; };
}

// The controller over fixtures: jobs held until the test runs them (in an executor it may share
// with an app model), timers on a hand-moved clock, the resource checks and the saved-package
// registry in a temporary folder, volume events sent by hand. The readers count their reads;
// the connected-USB scan answers `usbAnswer` and records the package it was asked to look for.
struct PreflightHarness
{
    explicit PreflightHarness(std::shared_ptr<HeldExecutor> heldExecutor = std::make_shared<HeldExecutor>())
        : executor(std::move(heldExecutor))
    {
        services.executor = executor;
        services.timers = timers;
        services.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
        services.timeMachine = timeMachine;
        services.storage = [this](const std::optional<TimeMachineStatus> &) {
            ++storageReads;
            return storageAnswer;
        };
        services.installers = [this] {
            ++installerReads;
            return installerList;
        };
        services.patcher = [this] {
            ++patcherReads;
            return patcherAnswer;
        };
        services.startBackup = [this] {
            ++backupRequests;
            return backupRefusal;
        };
        services.usbScan = [this](const std::optional<TimeMachineStatus> &,
                                  const std::optional<PatcherDownloadOffer> &offer) {
            usbScanOffers.push_back(offer);
            return usbAnswer;
        };
        services.releaseListing = [this] {
            ++releaseChecks;
            return PatcherReleaseCheck::Result(ToolFailure{QStringLiteral("offline")});
        };
        services.macOSUpdates = [this](const std::optional<QString> &, const std::optional<QString> &,
                                       const QDateTime &now) {
            ++updateChecks;
            MacOSUpdateStatus status = updateAnswer;
            status.checkedAt = now;
            return status;
        };
        services.resourceChecksFile = folder.filePath(QStringLiteral("ResourceChecks.json"));
        services.patcherRegistryFile = folder.filePath(QStringLiteral("Downloads.json"));
        services.volumeWatching = volumes;
        services.openSettings = [](SettingsPane) { return false; };
        services.patcherAppExists = [this] { return patcherAppPresent; };
        services.openPatcherApp = [this] {
            ++patcherOpens;
            return patcherOpensFine;
        };
    }

    [[nodiscard]] std::unique_ptr<PreflightModel> make() const { return std::make_unique<PreflightModel>(services); }

    // Runs every held job and delivers the results.
    void settle()
    {
        executor->runAll();
        deliver();
    }

    // A verified package saved for `offer`: a file of the offer's size in the harness's folder,
    // recorded in the registry.
    PatcherDownloadRecord savePackage(const PatcherDownloadOffer &offer) const
    {
        PatcherDownloadRecord record;
        record.version = offer.version;
        record.channel = offer.channel;
        record.path = folder.filePath(QStringLiteral("OpenCore-Patcher-%1.pkg").arg(offer.version));
        record.sha256 = offer.sha256.toLower();
        record.size = offer.size;
        record.sourceURL = offer.url;
        record.verifiedAt = QDateTime(QDate(2026, 2, 27), QTime(8, 0), Qt::UTC);
        QFile file(record.path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(offer.size, 'p'));
        PatcherDownloadRegistry(services.patcherRegistryFile).add(record);
        return record;
    }

    // Recovery kits are remembered per plan in the harness's folder (remember() them through
    // `services.kitLocations`); the folder stands for a mounted drive of its own. Set before make().
    void rememberKits()
    {
        QString mount = QFileInfo(folder.path()).canonicalFilePath();
        mount.replace(QLatin1Char(' '), QStringLiteral("\\040"));
        const QString mountTable = folder.filePath(QStringLiteral("mountinfo"));
        QFile table(mountTable);
        if (table.open(QIODevice::WriteOnly))
            table.write(QStringLiteral("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                       "40 22 8:17 / %1 rw,nosuid - vfat /dev/sdb1 rw\n")
                            .arg(mount)
                            .toUtf8());
        table.close();
        const auto identity = std::make_shared<FixtureVolumeIdentity>(mountTable);
        services.kitVerifications = std::make_shared<RecoveryKitVerificationCache>(
            [identity](const QString &path) { return identity->identity(path); });
        services.kitLocations =
            PreflightServices::rememberedKits(folder.filePath(QStringLiteral("RecoveryKitLocations.json")),
                                              services.kitVerifications, identity, mountTable);
    }

    // Leaves `model` making an installer USB: a 64 GB drive is chosen and the checks before the
    // privileged run wait in the executor. Running them ends the creation (no tool can confirm
    // the drive here) back at the choice.
    void holdInstallerUSBChecks(PreflightModel &model)
    {
        ExternalDisk disk;
        disk.id = QStringLiteral("disk4");
        disk.name = QStringLiteral("Flash");
        disk.sizeBytes = 64'000'000'000;
        disk.volumes = {
            {QStringLiteral("USB"), QStringLiteral("/Volumes/USB"), 60'000'000'000, QStringLiteral("ExFAT")}};
        storageAnswer.externalDisks = QList<ExternalDisk>{disk};
        model.refresh();
        settle();
        LocalInstaller installer;
        installer.path = QStringLiteral("/Applications/Install macOS Sonoma.app");
        installer.name = QStringLiteral("Install macOS Sonoma");
        installer.version = QStringLiteral("14.6");
        InstallerUSBConfig config;
        config.targetName = QStringLiteral("Sonoma");
        model.prepareAppleInstallerUSB(installer, config);
        // The drives are checked for the guide first.
        settle();
        model.selectInstallerUSB(0);
        model.acknowledgeInstallerUSB(true);
        model.confirmInstallerUSB();
    }

    // Patcher packages download through the real downloader into the harness's folder; each
    // transfer waits in `transfers` for the test to play it. Set before make().
    void scriptTransfers()
    {
        services.makeDownloader = [this](const PatcherDownloadRegistry &registry, DispatchQueue callbackQueue) {
            return PatcherDownloader::create({transfers, registry, packageSignatures,
                                              [](const QString &) { return std::optional<qint64>(); },
                                              [](std::function<void()> job) { job(); }, std::move(callbackQueue)});
        };
        services.chooseSaveFile = [this](const SaveFileRequest &request) {
            return std::optional<QString>(folder.filePath(request.proposedName));
        };
    }

    // Apple's list and fetch through stand-in scripts (scriptAppleTools()). Set before make().
    void scriptAppleTools() { testing::scriptAppleTools(services, folder); }

    // Lists Apple's installers and starts fetching the first, over scriptAppleTools(): the fetch
    // runs from here until its check of what arrived is run from the executor. False when the
    // list did not come within the wait limit.
    [[nodiscard]] static bool startAppleFetch(PreflightModel &model)
    {
        model.checkAppleInstallers();
        const QDeadlineTimer deadline(kWaitLimit);
        while (model.checkingAppleInstallers() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!model.appleInstallers() || model.appleInstallers()->isEmpty())
            return false;
        model.fetchAppleInstaller(model.appleInstallers()->constFirst());
        return model.fetchingAppleInstaller();
    }

    QTemporaryDir folder;
    std::shared_ptr<HeldExecutor> executor;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<FixtureTimeMachine> timeMachine = std::make_shared<FixtureTimeMachine>();
    std::shared_ptr<FixtureVolumeWatching> volumes = std::make_shared<FixtureVolumeWatching>();
    std::shared_ptr<ScriptedTransport> transfers = std::make_shared<ScriptedTransport>();
    std::shared_ptr<FixtureSignatureChecking> packageSignatures =
        std::make_shared<FixtureSignatureChecking>(FixtureSignatureChecking::signedBy(QStringLiteral("S74BDJXQMD")));
    StorageInventory storageAnswer;
    QList<LocalInstaller> installerList;
    std::optional<QString> backupRefusal;
    MacOSUpdateStatus updateAnswer;
    PatcherStatus patcherAnswer;
    RecoveryUSBScan usbAnswer;
    // The package each connected-USB scan looked for, oldest first.
    std::vector<std::optional<PatcherDownloadOffer>> usbScanOffers;
    bool patcherAppPresent = false;
    bool patcherOpensFine = true;
    int storageReads = 0;
    int installerReads = 0;
    int patcherReads = 0;
    int backupRequests = 0;
    int releaseChecks = 0;
    int updateChecks = 0;
    int patcherOpens = 0;
    PreflightServices services;
};

// A preparation controller with no work of its own. A widget drawn from a canned state follows it
// for its live values, finds no work of the state's there and keeps showing the state's progress.
struct IdleController
{
    PreflightHarness harness;
    std::unique_ptr<PreflightModel> model = harness.make();

    operator PreflightModel &() { return *model; }
};

} // namespace corbelan::testing
