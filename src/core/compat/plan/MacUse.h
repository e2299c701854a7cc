#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// How the user uses this Mac; `Unknown` until the user says.
enum class MacUse { Unknown, Primary, Secondary };

// Raw texts "unknown", "primary" and "secondary"; they are the JSON values, compared exactly.
[[nodiscard]] const EnumTable<MacUse> &macUseTable();

} // namespace corbelan
