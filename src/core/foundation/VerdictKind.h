#pragma once

namespace corbelan {

enum class VerdictKind {
    Installed,
    Supported,
    Experimental,
    Blocked,
    Downgrade,
    Insufficient,
    UnknownModel,
    NeedsOSConfirmation,
    IdentityConflict
};

} // namespace corbelan
