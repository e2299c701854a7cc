#pragma once

#include "foundation/EnumTable.h"
#include "kit/OfflineKitIntegrity.h"

#include <QString>

#include <optional>

namespace corbelan {

// Why a kit copy ended without a verified kit, with the sentence for the person and what was
// left on the destination.
struct RecoveryKitFailure
{
    enum class Kind {
        Cancelled,
        Removed,
        NoSpace,
        Permission,
        ReadOnly,
        ChangedDrive,
        VerificationFailed,
        SourceChanged,
        Unavailable,
        Failed,
    };

    Kind kind = Kind::Failed;
    QString message;
    // The written kit folder that stays; only for failures after the kit was written.
    std::optional<QString> leftFolder;
    // Set only by the two space refusals before writing.
    std::optional<qint64> requiredBytes;
    std::optional<qint64> availableBytes;
    // Set only for VerificationFailed.
    std::optional<OfflineKitIntegrity> integrity;

    bool operator==(const RecoveryKitFailure &) const = default;
};

// Raw texts equal to the case names.
[[nodiscard]] const EnumTable<RecoveryKitFailure::Kind> &recoveryKitFailureKindTable();

} // namespace corbelan
