#pragma once

#include "foundation/USBEvidence.h"

namespace corbelan {

// The observed state of the installation media: whether a recovery drive with the installer
// was found, what is known of its EFI partition and OpenCore files, and whether the patcher
// package is in place. It reaches the engine inside the planner environment and the recovery kit.
struct InstallationGuideSnapshot
{
    bool installer = false;
    USBEvidence efi = USBEvidence::Unknown;
    USBEvidence openCore = USBEvidence::Unknown;
    bool package = false;

    bool operator==(const InstallationGuideSnapshot &) const = default;
};

} // namespace corbelan
