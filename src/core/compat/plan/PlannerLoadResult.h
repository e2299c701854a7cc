#pragma once

#include "PlannerProgress.h"

#include <QString>

#include <optional>

namespace corbelan {

// What loading saved answers gave: the answers to use, a sentence for the user about what was or
// was not restored, and whether the answers came from a saved file.
struct PlannerLoadResult
{
    PlannerProgress progress;
    std::optional<QString> notice;
    bool restored = false;

    bool operator==(const PlannerLoadResult &) const = default;
};

} // namespace corbelan
