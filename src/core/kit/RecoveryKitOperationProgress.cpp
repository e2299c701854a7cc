#include "kit/RecoveryKitOperationProgress.h"

#include <algorithm>

namespace corbelan {

const EnumTable<RecoveryKitPhase> &recoveryKitPhaseTable()
{
    static const EnumTable<RecoveryKitPhase> table{
        {RecoveryKitPhase::Preparing, "preparing"},
        {RecoveryKitPhase::Copying, "copying"},
        {RecoveryKitPhase::Verifying, "verifying"},
        {RecoveryKitPhase::Completed, "completed"},
    };
    return table;
}

std::optional<double> RecoveryKitOperationProgress::fraction() const
{
    switch (phase) {
    case RecoveryKitPhase::Completed:
        return 1.0;
    case RecoveryKitPhase::Preparing:
        return std::nullopt;
    case RecoveryKitPhase::Copying:
    case RecoveryKitPhase::Verifying:
        break;
    }
    if (totalBytes < 1)
        return std::nullopt;
    return std::clamp(static_cast<double>(doneBytes) / static_cast<double>(totalBytes), 0.0, 1.0);
}

} // namespace corbelan
