#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// How the user uses this Mac; `unknown` until the user says.
enum class MacUse { unknown, primary, secondary };

// Raw texts "unknown", "primary" and "secondary"; they are the JSON values, compared exactly.
[[nodiscard]] const EnumTable<MacUse> &macUseTable();

} // namespace corbelan
