#include "kit/RecoveryKitState.h"

namespace corbelan {

const EnumTable<RecoveryKitState> &recoveryKitStateTable()
{
    static const EnumTable<RecoveryKitState> table{
        {RecoveryKitState::Unverified, "unverified"}, {RecoveryKitState::Verified, "verified"},
        {RecoveryKitState::Incomplete, "incomplete"}, {RecoveryKitState::FailedVerification, "failedVerification"},
        {RecoveryKitState::Unreadable, "unreadable"},
    };
    return table;
}

} // namespace corbelan
