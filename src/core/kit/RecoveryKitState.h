#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// How far a recovery-kit folder was checked against its checksum list.
enum class RecoveryKitState { Unverified, Verified, Incomplete, FailedVerification, Unreadable };

// Raw texts equal to the case names; also the JSON values.
[[nodiscard]] const EnumTable<RecoveryKitState> &recoveryKitStateTable();

} // namespace corbelan
