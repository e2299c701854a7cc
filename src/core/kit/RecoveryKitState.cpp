#include "kit/RecoveryKitState.h"

namespace corbelan {

const EnumTable<RecoveryKitState> &recoveryKitStateTable()
{
    static const EnumTable<RecoveryKitState> table{
        {RecoveryKitState::unverified, "unverified"},
        {RecoveryKitState::verified, "verified"},
        {RecoveryKitState::incomplete, "incomplete"},
        {RecoveryKitState::failedVerification, "failedVerification"},
        {RecoveryKitState::unreadable, "unreadable"},
    };
    return table;
}

} // namespace corbelan
