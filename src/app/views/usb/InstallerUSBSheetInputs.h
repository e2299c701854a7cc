#pragma once

#include "kit/RecoveryToolsVolumeSelection.h"
#include "kit/RecoveryUSBReport.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloader.h"
#include "models/InstallerUSBGuide.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace corbelan {

class PlannerModel;

// What the installer-USB sheet reads: the controller's guide and the readings beside it, taken
// afresh each time the controller publishes.
struct InstallerUSBSheetReadings
{
    InstallerUSBGuide guide;
    bool verifyingRecoveryUSB = false;
    std::optional<RecoveryUSBScan> recoveryUSB;
    // A saved, verified patcher package exists for the guide's offer.
    bool savedPackage = false;
    // OpenCore Legacy Patcher is installed on this Mac.
    bool oclpInstalled = false;
    bool isDownloading = false;
    PatcherDownloader::State download;
    std::optional<QString> downloadVersion;
    // The last lines of the running creation's log; none without a creation session.
    std::optional<QString> installerLogText;
    bool savingKit = false;
    QList<RecoveryToolsVolumeSelection> usbDestinations;

    bool operator==(const InstallerUSBSheetReadings &) const = default;
};

// What the sheet's controls do: each calls one operation of the controller or the hosting page.
// A missing one leaves its control disabled.
struct InstallerUSBSheetActions
{
    using Action = std::function<void()>;
    using Flag = std::function<void(bool)>;
    using OfferAction = std::function<void(const std::optional<PatcherDownloadOffer> &)>;

    // The controller's
    OfferAction verifyRecoveryUSB;
    Action copyInstallerUSBCommand;
    Action cancelInstallerUSB;
    Action confirmInstallerUSB;
    Action stopInstallerUSB;
    Action restartInstallerUSBChoice;
    Action recheckInstallerUSB;
    Action addInstallerKit;
    Action retryInstallerKit;
    Action useExistingInstallerUSB;
    OfferAction finishInstallerUSB;
    std::function<void(std::optional<qsizetype>)> selectInstallerUSB;
    Flag acknowledgeInstallerUSB;
    Flag setIncludeKit;
    Flag setIncludePatcher;
    Flag setShowInstallerLog;

    // The hosting page's
    Action openPatcher;
    Action getPatcher;
    Action openRecovery;
    // Opens Terminal again; none where this system has no terminal to open.
    Action openTerminal;
    // The app model's support text onto the clipboard.
    Action copyDiagnostics;
};

} // namespace corbelan
