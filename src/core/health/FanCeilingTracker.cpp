#include "health/FanCeilingTracker.h"

#include <cmath>

namespace corbelan {
namespace {

// A maximum that strays by more than this share of the first one is not a fixed ceiling.
constexpr double kMovedShare = 0.01;
// A target below this share of the maximum shows the maximum is not merely the target.
constexpr double kBelowShare = 0.97;

} // namespace

bool FanCeilingTracker::isReliable(qint64 index, std::optional<double> maximum, std::optional<double> target)
{
    if (!maximum)
        return false;
    if (const auto first = firstMaximum.constFind(index); first == firstMaximum.cend())
        firstMaximum.insert(index, *maximum);
    else if (std::abs(*maximum - *first) > kMovedShare * *first)
        moved.insert(index);
    if (moved.contains(index))
        return false;
    if (!target)
        return true;
    if (*target < kBelowShare * *maximum)
        sawTargetBelow.insert(index);
    return sawTargetBelow.contains(index);
}

} // namespace corbelan
