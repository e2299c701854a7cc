#pragma once

#include "kit/RecoveryKitFolderReport.h"
#include "media/AppleFullInstaller.h"
#include "media/LocalInstaller.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"
#include "models/AppSection.h"
#include "models/KitOperation.h"
#include "models/PreparationArea.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corbelan {

// What the installation area's controls call; each control calls exactly one of these. The pane
// points them at the app, planner and preparation models.
struct InstallationActions
{
    std::function<void(AppSection section)> showSection;
    std::function<void(PreparationArea area)> showArea;
    std::function<void(const QString &topic)> showTroubleshooting;
    std::function<void(const std::optional<PatcherDownloadOffer> &offer)> verifyRecoveryUSB;
    // Opens the installer-USB flow for the host installer with the pane's installer-USB inputs.
    std::function<void(const LocalInstaller &installer)> prepareAppleInstallerUSB;
    std::function<void()> addKitToUSB;
    std::function<void()> sharePlan;
    std::function<void(const PatcherDownloadOffer &offer)> startDownload;
    std::function<void()> cancelDownload;
    std::function<void(const PatcherDownloadRecord &record)> revealPackage;
    std::function<void(const AppleFullInstaller &installer)> fetchAppleInstaller;
    std::function<void()> checkAppleInstallers;
    std::function<void()> openInstalledPatcher;
    // Stores (or, with none, clears) the review key of the installation guidance.
    std::function<void(const std::optional<QString> &key)> setInstallationReviewedFor;
};

// The sections other parts of the Preparation screen draw and the installation area places. An
// empty one places nothing.
struct InstallationSections
{
    using Section = std::function<QWidget *()>;

    Section alreadySupportedMac;
    Section postInstallRecovery;
    Section directAppleUpgrade;
    Section afterInstallation;
    Section installationHandoff;
    Section beginnerOpenCore;
    Section offlineRecoveryDetails;
    // The patcher download's state lines for the reviewed offer, before a package is saved.
    std::function<QWidget *(const PatcherDownloadOffer &offer)> downloadState;
    std::function<QWidget *(const KitOperation &job)> folderKitStatus;
    std::function<QWidget *(const RecoveryKitFolderReport &kit, bool needsOpenCore)> kitInventory;
};

} // namespace corbelan
