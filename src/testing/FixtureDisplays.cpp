/*
 * Hands back a copy of the caller-set list, nullopt included.
 */
#include "FixtureDisplays.h"

namespace corbelan {

std::optional<QList<OnlineDisplay>> FixtureDisplays::onlineDisplays() const
{
    return displayList;
}

} // namespace corbelan
