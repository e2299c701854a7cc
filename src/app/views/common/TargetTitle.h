#pragma once

#include <QString>

namespace corbelan {

struct CompatibilityAssessment;

// "macOS Sequoia" for the assessment's target; the engine's own words ("No target") when no
// target release was chosen, which a "macOS" in front would turn into nonsense.
[[nodiscard]] QString targetTitle(const CompatibilityAssessment &assessment);

} // namespace corbelan
