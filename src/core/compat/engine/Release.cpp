/*
 * Finds a catalog release by its major number, scanning in list order and returning a copy, or
 * nothing when none matches.
 */
#include "Release.h"

#include <algorithm>

namespace corbelan {

std::optional<Release> findRelease(const QList<Release> &releases, double major)
{
    const auto found = std::find_if(releases.cbegin(), releases.cend(),
                                    [major](const Release &release) { return release.major == major; });
    if (found == releases.cend())
        return std::nullopt;
    return *found;
}

} // namespace corbelan
