#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// The body style of a Mac, which decides the outline its glyph is drawn with.
enum class MacFamily { Desktop, Laptop, Mini, Tower, Generic };

[[nodiscard]] inline const EnumTable<MacFamily> &macFamilyTable()
{
    static const EnumTable<MacFamily> table{
        {MacFamily::Desktop, "desktop"}, {MacFamily::Laptop, "laptop"},   {MacFamily::Mini, "mini"},
        {MacFamily::Tower, "tower"},     {MacFamily::Generic, "generic"},
    };
    return table;
}

} // namespace corbelan
