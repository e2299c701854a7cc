#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// What a read-only inspection established about one item of a drive.
enum class USBEvidence { Found, Missing, Unknown };

// Raw texts "found", "missing" and "unknown"; also the JSON values.
[[nodiscard]] const EnumTable<USBEvidence> &usbEvidenceTable();

} // namespace corbelan
