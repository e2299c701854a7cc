#pragma once

#include <QHash>
#include <QSet>

#include <optional>

namespace corbelan {

// Decides across samples whether a fan's reported maximum is its real ceiling: only once its
// target was seen clearly below that maximum, and never again once the maximum moved. Entries are
// only ever added.
struct FanCeilingTracker
{
    QHash<qint64, double> firstMaximum;
    QSet<qint64> sawTargetBelow;
    QSet<qint64> moved;

    bool operator==(const FanCeilingTracker &) const = default;

    // Takes the plausible maximum and target of this sample.
    [[nodiscard]] bool isReliable(qint64 index, std::optional<double> maximum, std::optional<double> target);
};

} // namespace corbelan
