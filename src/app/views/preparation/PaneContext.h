#pragma once

#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherStatus.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/PreparationState.h"

#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace corbelan {

// What the sections' controls call. Each control calls exactly one; a missing function leaves
// its control disabled.
struct PaneActions
{
    std::function<void()> openInstalledPatcher;
    // Opens the saved, verified patcher package of the reviewed offer.
    std::function<void()> openSavedInstaller;
    std::function<void(const PatcherDownloadOffer &offer)> startDownload;
    std::function<void(const std::optional<PatcherDownloadOffer> &offer)> verifyRecoveryUSB;
    // Opens the installer-USB flow for the host installer with the pane's configuration.
    std::function<void(const LocalInstaller &installer)> prepareAppleInstallerUSB;
    std::function<void()> revealSavedPackage;
    std::function<void(const PatcherDownloadOffer &offer)> checkForNewerRelease;
    std::function<void()> openSoftwareUpdate;
    std::function<void(const QString &folder)> openKitFolder;
    // Opens a web page; only https addresses may open.
    std::function<void(const QString &address)> openLink;
    std::function<void(const std::optional<QString> &key)> setHandoffReviewed;
    std::function<void(const std::optional<QString> &key)> setOfflineReviewed;
    std::function<void(const std::optional<QString> &key)> setInstallationReviewed;
    // Opens Evidence & Sources.
    std::function<void()> showEvidence;
    // Something of the pane's view state changed: the pane draws again.
    std::function<void()> viewChanged;

    // Widgets that other parts of the screen supply; each may be empty.
    // The Apple installer download action of the installation area.
    std::function<QWidget *(QWidget *parent)> installerDownloadAction;
    // The live progress of Apple's installer download.
    std::function<QWidget *(QWidget *parent)> installerDownloadProgress;
    // The download-state lines of the reviewed offer and its saved package.
    std::function<QList<Fact>()> downloadStateLines;
    // The phone plan's share button.
    std::function<QWidget *(QWidget *parent)> sharePlanButton;
};

// The first local Apple installer of the target's major; two absent majors count as equal.
[[nodiscard]] std::optional<LocalInstaller> hostInstaller(const PreparationInputs &inputs);

} // namespace corbelan
