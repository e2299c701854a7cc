#pragma once

#include "media/PatcherDownloadRecord.h"
#include "views/preparation/PreparationState.h"

#include <QString>

#include <optional>

namespace corbelan {

class PreflightModel;

// What the installation area reads of the preparation controller beyond PreparationInputs.
struct InstallationInputs
{
    // Apple's full installer is being fetched or verified.
    bool fetchingAppleInstaller = false;
    bool checkingAppleInstallers = false;
    // A patcher package is being downloaded or verified.
    bool isDownloading = false;
    // The package is being transferred, not yet verified: only then can it be cancelled.
    bool downloadTransferring = false;
    // The patcher is installed on this Mac.
    bool patcherInstalled = false;
    // A recovery-kit job runs.
    bool savingKit = false;
    // The verified saved package of the reviewed offer.
    std::optional<PatcherDownloadRecord> savedPackage;

    // The controller's values; the saved package is the caller's (the registry lookup of the
    // reviewed offer).
    [[nodiscard]] static InstallationInputs from(const PreflightModel &preflight,
                                                 std::optional<PatcherDownloadRecord> savedPackage);

    bool operator==(const InstallationInputs &) const = default;
};

// The installation area's disclosures and the Apple installer version picked from the
// alternates; kept by the pane across redraws, all closed at first.
struct InstallationViewState
{
    std::optional<QString> selectedAppleVersion;
    bool appleOptionsExpanded = false;
    bool usbAlternativeExpanded = false;
    bool journeyDetailsExpanded = false;
    bool preparationStepsExpanded = false;
    bool kitContentsExpanded = false;
    // One flag for both offline-recovery disclosures; they never show at the same time.
    bool recoveryDetailsExpanded = false;

    bool operator==(const InstallationViewState &) const = default;
};

// Everything one drawing of the installation area reads.
struct InstallationScene
{
    PreparationState state;
    InstallationInputs extra;
    InstallationViewState view;

    [[nodiscard]] const CompatibilityAssessment &assessment() const { return state.inputs().assessment; }
    [[nodiscard]] bool installerFound() const { return state.usbProgress().installerFound; }
    // The installer app for the target major in Applications.
    [[nodiscard]] std::optional<LocalInstaller> hostInstaller() const;
    // Apple's listed installers of `major`, newest first; an absent major matches only itself.
    [[nodiscard]] QList<AppleFullInstaller> appleChoices(std::optional<double> major) const;
    // The summary of the installation drive measured with the reviewed offer's version, as the
    // findings list shows it.
    [[nodiscard]] std::optional<RecoveryUSBSummary> installationSummary() const;
};

// The first installer app in Applications for the assessment's target major; two absent majors
// count as equal.
[[nodiscard]] std::optional<LocalInstaller> hostInstallerOf(const PreparationInputs &inputs);

// Numeric order of two version strings: runs of digits compare by value.
[[nodiscard]] int compareVersions(const QString &left, const QString &right);

} // namespace corbelan
