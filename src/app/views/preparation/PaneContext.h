#pragma once

#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherStatus.h"
#include "views/common/PreflightWidgets.h"
#include "views/preparation/InstallationScene.h"
#include "views/preparation/PreparationState.h"

#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace corbelan {

// What the pane's own sections read besides the derived state's inputs, taken at one moment.
struct PaneInputs
{
    PreparationInputs base;
    // The live patcher reading of this Mac; the sections hide it for a hand-entered Mac.
    std::optional<PatcherStatus> patcher;
    // This Mac's macOS version and build, from its reading.
    std::optional<QString> osVersion;
    std::optional<QString> osBuild;
    std::optional<QString> releaseCheck;
    std::optional<QUrl> newerReleasePage;
    bool checkingReleases = false;
    // A patcher package is being downloaded or verified.
    bool isDownloading = false;
    bool fetchingAppleInstaller = false;
    // The preparation scan of this Mac runs.
    bool scanning = false;
    // The folder the last kit job wrote or checked.
    std::optional<QString> kitFolder;
    // The review key under which the patch downloads were reviewed; session only.
    std::optional<QString> offlineReviewedFor;
    // The installation guide's route key of the plan.
    QString guideKey = QStringLiteral("unknown");
    // The label of the verdict, the pane's subtitle.
    QString verdictLabel;
    std::optional<QString> plannerNotice;
    std::optional<QString> plannerError;
    bool saveIdle = true;
    bool saved = false;
    QString saveStatus;
    // A kit copy waits for confirmation; the installer-USB flow is open.
    bool kitCopyPending = false;
    bool installerUSBOpen = false;
};

// The flags the pane keeps across redraws of the same pane; all start cleared.
struct PaneView
{
    PreparationViewState jump;
    bool showingInstallGuide = false;
    bool showingOpenCoreSteps = false;
    // The pane is shorter than the full installation area needs.
    bool compact = false;
    bool offlineDetailsExpanded = false;
    bool oclpDetailsExpanded = false;
    bool afterInstallExpanded = false;
    bool usbAlternativeExpanded = false;
    // The Apple installer version picked among the alternates.
    std::optional<QString> selectedAppleVersion;
    // The installation workspace's disclosures, kept across its redraws.
    InstallationViewState installation;
};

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
