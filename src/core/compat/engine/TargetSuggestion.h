#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The engine's automatic target for a Mac.
struct TargetSuggestion
{
    // Absent when the engine suggests none.
    std::optional<double> major;
    // The engine's explanation of the suggestion.
    QString reason;

    bool operator==(const TargetSuggestion &) const = default;
};

} // namespace corbelan
