#pragma once

#include "media/PatcherDownloadRecord.h"
#include "views/preparation/PreparationState.h"

#include <QString>

#include <optional>

namespace corbelan {

// Everything one drawing of the installation area reads.
struct InstallationScene
{
    PreparationState state;
    PreparationViewState view;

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

} // namespace corbelan
