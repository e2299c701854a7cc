#pragma once

#include "design/GlyphMark.h"
#include "foundation/VerdictKind.h"
#include "kit/RecoveryUSBSummary.h"

#include <QString>

namespace corbelan {

// The mark that stands for each verdict of the compatibility engine.
[[nodiscard]] GlyphMark glyphMark(VerdictKind kind);
// The mark of the upgrade plan's readiness grade, compared exactly: "official", "verify" and
// "hold" have their own; every other grade is a cross.
[[nodiscard]] GlyphMark readinessGlyphMark(const QString &grade);
// The mark of one row of a drive's summary, the same on every screen that lists the rows: a part
// the drive lacks is a minus, a part not verified yet a question mark.
[[nodiscard]] GlyphMark summaryRowMark(const USBSummaryRow &row);

} // namespace corbelan
