/*
 * Decides from the times of the last attempt and the last success whether a new listing is due,
 * keeping no state of its own. With an attempt 12 seconds ago, a manual request passes and an
 * automatic one is refused.
 */
#include "media/AppleInstallerCatalogCachePolicy.h"

namespace corbelan {
namespace {

constexpr qint64 kManualSpacingMilliseconds = 5'000;
constexpr qint64 kAutomaticSpacingMilliseconds = 30'000;
constexpr qint64 kSuccessLifetimeMilliseconds = 600'000;

} // namespace

bool AppleInstallerCatalogCachePolicy::shouldRefresh(const QDateTime &now, const std::optional<QDateTime> &success,
                                                     const std::optional<QDateTime> &attempt, bool manual)
{
    if (manual)
        return !attempt || attempt->msecsTo(now) >= kManualSpacingMilliseconds;
    if (attempt && attempt->msecsTo(now) < kAutomaticSpacingMilliseconds)
        return false;
    if (success && success->msecsTo(now) < kSuccessLifetimeMilliseconds)
        return false;
    return true;
}

} // namespace corbelan
