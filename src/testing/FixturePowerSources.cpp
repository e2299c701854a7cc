/*
 * Returns a copy of the caller-set list, keeping nullopt apart from an empty list.
 */
#include "FixturePowerSources.h"

namespace corbelan {

std::optional<QList<PowerSourceDescription>> FixturePowerSources::sources() const
{
    return sourceList;
}

} // namespace corbelan
