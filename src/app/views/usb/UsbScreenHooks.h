#pragma once

#include "kit/OfflineKit.h"
#include "kit/RecoveryUSBReport.h"
#include "media/AppleFullInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corbelan {

// What the installer-USB screens ask of the models beyond the controller's published state:
// the saved-package lookup, the kit context, the plan's installer USB, Apple's list and the
// patcher download. Whoever builds the screens fills in what the models offer; a missing one
// reads as "none" and leaves its control disabled.
struct UsbScreenHooks
{
    // The saved, verified package for an offer, among the packages the preparation controller
    // publishes; reads no file.
    std::function<std::optional<PatcherDownloadRecord>(const std::optional<PatcherDownloadOffer> &offer)>
        savedPackageFor;
    // The recovery kit's inputs for the current plan with the given offer and saved package.
    std::function<std::optional<OfflineKit::Context>(const std::optional<PatcherDownloadOffer> &offer,
                                                     const std::optional<PatcherDownloadRecord> &saved)>
        recoveryKitContext;
    // The connected drive the plan counts as its installer USB.
    std::function<std::optional<RecoveryUSBReport>()> matchingInstallerUSB;
    // Apple's full installers: load when the cache rule says so, load now, fetch one.
    std::function<void()> ensureAppleInstallers;
    std::function<void()> checkAppleInstallers;
    std::function<void(const AppleFullInstaller &installer)> fetchAppleInstaller;
    // Starts the verified patcher package download for the offer.
    std::function<void(const PatcherDownloadOffer &offer)> startDownload;
    // The status block of Apple's installer download (progress, stop, outcome), following the
    // controller by itself; none where the program has none to show.
    std::function<QWidget *()> appleInstallerProgress;
};

} // namespace corbelan
