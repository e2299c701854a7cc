#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The scenario a plan belongs to, as the engine names it. The program only decodes it.
struct PlannerContext
{
    // Names the file of saved answers; absent when the engine cannot name a stable scenario.
    std::optional<QString> key;
    // The engine's description of the Mac state the plan was built for (usually a small JSON text).
    QString revision;

    bool operator==(const PlannerContext &) const = default;
};

} // namespace corbelan
