#include "compat/MacUse.h"

namespace corbelan {

const EnumTable<MacUse> &macUseTable()
{
    static const EnumTable<MacUse> table{
        {MacUse::unknown, "unknown"},
        {MacUse::primary, "primary"},
        {MacUse::secondary, "secondary"},
    };
    return table;
}

} // namespace corbelan
