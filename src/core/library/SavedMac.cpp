/*
 * Joins model, installed macOS and target into the key that marks duplicates.
 */
#include "library/SavedMac.h"

#include "health/PerformanceSession.h"

namespace corbelan {

QString SavedMac::identity() const
{
    return modelIdentifier + QLatin1Char('/') + installedOS + QLatin1Char('/') + shortestDecimal(targetMajor);
}

} // namespace corbelan
