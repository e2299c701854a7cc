/*
 * Builds, on first call, the one table that pairs MacUse values with texts.
 */
#include "MacUse.h"

namespace corbelan {

const EnumTable<MacUse> &macUseTable()
{
    static const EnumTable<MacUse> table{
        {MacUse::Unknown, "unknown"},
        {MacUse::Primary, "primary"},
        {MacUse::Secondary, "secondary"},
    };
    return table;
}

} // namespace corbelan
