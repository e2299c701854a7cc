#pragma once

#include "compat/advice/TargetWording.h"

#include <QString>

#include <optional>

namespace corbelan {

struct CompatibilityAssessment;

// "macOS Sequoia" for the assessment's target; the engine's own words ("No target") when no
// target release was chosen, which a "macOS" in front would turn into nonsense.
[[nodiscard]] QString targetTitle(const CompatibilityAssessment &assessment);
// The target release's name; none when no target was chosen (the name then holds the engine's
// words for that, which match no installer).
[[nodiscard]] std::optional<QString> chosenTarget(const CompatibilityAssessment &assessment);

} // namespace corbelan
