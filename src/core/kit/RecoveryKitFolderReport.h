#pragma once

#include "kit/RecoveryKitState.h"

#include <QString>

#include <optional>

namespace corbelan {

// One recovery-kit folder as a read-only inspection found it.
struct RecoveryKitFolderReport
{
    RecoveryKitState state = RecoveryKitState::Unverified;
    // The kit holds the verified patcher package.
    bool includesPatcher = false;
    // Version of the patcher package whose checksum was verified.
    std::optional<QString> verifiedPatcherVersion;
    // The Mac model identifier the kit was made for.
    std::optional<QString> modelId;
    // The macOS name the kit was made for.
    std::optional<QString> targetName;

    // True when the kit was verified, carries the patcher package and, for each argument given,
    // was made for it: the model identifier and patcher version exactly, the target name
    // ignoring letter case.
    [[nodiscard]] bool completeForUnsupported(const std::optional<QString> &forModelId,
                                              const std::optional<QString> &forTargetName,
                                              const std::optional<QString> &patcherVersion) const;

    bool operator==(const RecoveryKitFolderReport &) const = default;
};

} // namespace corbelan
