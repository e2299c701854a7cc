#pragma once

#include "views/preparation/PreparationState.h"

#include <QString>

namespace corbelan::InstallationNextStep {

// The text under which a review of installation guidance is remembered: plan key, model,
// target, drive id, name, installer, size, installer revision and drive identity, joined with
// "|". Parts that can hold outside text have "\" and "|" escaped first, so two different drives
// can never give the same key.
[[nodiscard]] QString reviewKey(const PreparationInputs &inputs, const RecoveryUSBReport *drive);

// Whether OpenCore must go onto the installer USB before macOS is installed.
[[nodiscard]] bool addOpenCoreFirst(const PreparationInputs &inputs);

// Whether the compact next-step bar has anything to show.
[[nodiscard]] bool compactActionVisible(const PreparationInputs &inputs);

} // namespace corbelan::InstallationNextStep
