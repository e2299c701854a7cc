#pragma once

#include "kit/RecoveryKitFolderReport.h"
#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/AppleInstallerDownloadStatus.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadRecord.h"
#include "media/PatcherDownloader.h"
#include "media/PatcherStatus.h"
#include "models/InstallerUSBGuide.h"
#include "models/KitOperation.h"
#include "models/PendingKitCopy.h"
#include "system/MacOSUpdateStatus.h"
#include "system/ResourceChecks.h"
#include "system/StorageInventory.h"
#include "system/TimeMachineStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace corbelan {

// The preparation controller publishes its state as these six families. Each is one record with
// one change signal, so a screen draws from whole families and never needs to know which field
// changed. The rules that join families stay in the controller.

// The preparation scan of this Mac and Time Machine.
struct PreparationReadings
{
    std::optional<TimeMachineStatus> timeMachine;
    std::optional<StorageInventory> storage;
    QList<LocalInstaller> installers;
    std::optional<PatcherStatus> patcher;
    // The preparation scan runs.
    bool scanning = false;
    bool startingBackup = false;
    std::optional<QString> backupMessage;
    // Why Software Update could not be opened when it was last asked for; none once it opened.
    std::optional<QString> softwareUpdateMessage;

    bool operator==(const PreparationReadings &) const = default;
};

// Connected USB drives and the installer USB being made.
struct ConnectedUSBState
{
    // The connected-USB scan's reading; none while none is valid.
    std::optional<RecoveryUSBScan> recoveryUSB;
    // The last finished scan while the next one is owed or runs (its reading was cleared): screens
    // keep its drives on show, marked as being checked, until the answer comes. Nothing acts on it.
    std::optional<RecoveryUSBScan> recheckedUSB;
    bool verifyingRecoveryUSB = false;
    std::optional<InstallerUSBGuide> installerUSBGuide;
    // Rises with every installer USB made, so reviews of the previous one stop counting.
    qint64 installerCreationRevision = 0;

    bool operator==(const ConnectedUSBState &) const = default;
};

// Recovery-kit jobs and the remembered kit folder.
struct KitJobState
{
    // The running or finished recovery-kit job.
    std::optional<KitOperation> kitOperation;
    // A kit copy that waits for the user's confirmation.
    std::optional<PendingKitCopy> pendingKitCopy;
    std::optional<QString> kitError;
    std::optional<RecoveryKitFolderReport> savedLocalKit;
    std::optional<QString> localKitMessage;
    bool checkingLocalKit = false;

    bool operator==(const KitJobState &) const = default;
};

// The patcher package download, the saved packages and the newer-release check.
struct PatcherDownloadState
{
    PatcherDownloader::State download;
    std::optional<QString> downloadVersion;
    // The verified packages of the registry whose files were in place when it was last read,
    // newest first; read off the main thread, so screens look packages up without touching a file.
    QList<PatcherDownloadRecord> savedPackages;
    std::optional<QString> releaseCheck;
    std::optional<QUrl> newerReleasePage;
    bool checkingReleases = false;

    bool operator==(const PatcherDownloadState &) const = default;
};

// Apple's full-installer list and fetch.
struct AppleInstallerState
{
    std::optional<QList<AppleFullInstaller>> appleInstallers;
    std::optional<QDateTime> appleInstallersCheckedAt;
    // When the list was last asked for, whatever came of it.
    std::optional<QDateTime> appleInstallersTriedAt;
    std::optional<QString> appleInstallerError;
    bool checkingAppleInstallers = false;
    bool fetchingAppleInstaller = false;
    std::optional<qint64> appleFetchPercent;
    AppleInstallerDownloadStatus appleFetchStatus;
    QString appleFetchDiagnostic;
    bool appleFetchFailed = false;
    std::optional<QString> appleFetchMessage;
    std::optional<QString> appleFetchedVersion;

    bool operator==(const AppleInstallerState &) const = default;
};

// The patcher project's releases and Software Update's offers for the installed macOS.
struct ResourceCheckState
{
    ResourceChecks resourceChecks;
    bool checkingMacOSUpdates = false;
    bool checkingOfficialReleases = false;
    std::optional<QString> officialReleaseError;
    std::optional<MacOSUpdateStatus> macOSUpdateFailure;

    bool operator==(const ResourceCheckState &) const = default;
};

} // namespace corbelan
