#pragma once

#include "kit/OfflineKitContents.h"
#include "kit/OfflineKitIntegrity.h"

namespace corbelan {

// A kit copy that was written and verified.
struct RecoveryKitOutcome
{
    OfflineKitContents contents;
    OfflineKitIntegrity integrity;

    bool operator==(const RecoveryKitOutcome &) const = default;
};

} // namespace corbelan
