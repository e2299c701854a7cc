#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// The kinds of verdict the compatibility engine's answer is presented as.
enum class VerdictKind {
    Installed,
    Supported,
    Experimental,
    Blocked,
    Downgrade,
    Insufficient,
    UnknownModel,
    NeedsOSConfirmation,
    IdentityConflict,
};

[[nodiscard]] inline const EnumTable<VerdictKind> &verdictKindTable()
{
    static const EnumTable<VerdictKind> table{
        {VerdictKind::Installed, "installed"},
        {VerdictKind::Supported, "supported"},
        {VerdictKind::Experimental, "experimental"},
        {VerdictKind::Blocked, "blocked"},
        {VerdictKind::Downgrade, "downgrade"},
        {VerdictKind::Insufficient, "insufficient"},
        {VerdictKind::UnknownModel, "unknownModel"},
        {VerdictKind::NeedsOSConfirmation, "needsOSConfirmation"},
        {VerdictKind::IdentityConflict, "identityConflict"},
    };
    return table;
}

} // namespace corbelan
