#pragma once

#include "foundation/EnumTable.h"
#include "foundation/Tone.h"

#include <QString>

#include <optional>

namespace corbelan {

// The severity of live warnings and session findings, ordered from `Info` to `Urgent`. The raw
// integer is its JSON form.
enum class HealthLevel { Info = 0, Investigate = 1, Limited = 2, Urgent = 3 };

// nullopt for any integer outside 0 to 3.
[[nodiscard]] std::optional<HealthLevel> healthLevelFromRaw(qint64 raw);
[[nodiscard]] int rawValue(HealthLevel level);
// "For your information", "Worth a look", "Performance limited", "Urgent".
[[nodiscard]] QString label(HealthLevel level);
// Never `Positive` or `Neutral`: health has nothing to praise.
[[nodiscard]] Tone tone(HealthLevel level);

// How sure a live warning is of its explanation. Raw strings equal the case names.
// `ReportedByKernel` is the kernel's thermal zones' state where macOS's own is not available.
enum class Confidence { ReportedByMacOS, Measured, Likely, Possible, ReportedByKernel };

[[nodiscard]] const EnumTable<Confidence> &confidenceTable();
[[nodiscard]] QString label(Confidence confidence);

} // namespace corbelan
