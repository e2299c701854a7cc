/*
 * Holds the one set of measures for the My Macs sheet, with spacings from the theme tokens and the
 * remaining sizes as plain numbers.
 */
#include "views/library/LibraryStyles.h"

#include "design/Theme.h"

namespace corbelan {

const MacLibrarySheetStyle &MacLibrarySheetStyle::standard()
{
    // Built at the first call and shared by later ones, so the reference stays valid. The
    // initialisers must follow the order in which the fields are declared, and a field left out
    // keeps its default of 0.
    static const MacLibrarySheetStyle style{
        .width = 560,
        .height = 440,
        .headerSpacing = Theme::Space::l,
        .sideMargin = Theme::Space::xl,
        .headerVertical = Theme::Space::l,
        .checkinVertical = Theme::Space::s,
        .checkinSpacing = Theme::Space::xs,
        .sectionSpacing = Theme::Space::xl,
        .blockSpacing = Theme::Space::s,
        .titleSpacing = Theme::Space::m,
        .rowSpacing = Theme::Space::m,
        .rowHorizontal = Theme::Space::l,
        .rowVertical = Theme::Space::m,
        .rowTextSpacing = 2,
        .rowDividerIndent = 64,
        .historyDividerIndent = Theme::Space::l,
        .historyHorizontal = Theme::Space::l,
        .historyVertical = Theme::Space::s,
        .macGlyphWidth = 36,
        .emptyGlyphOpacity = 0.6,
        .emptyPadding = Theme::Space::l,
        .confirmationGlyphSize = 14,
        .errorGlyphSize = 13,
        .topMargin = Theme::Space::xs,
        .historyRows = 12,
    };
    return style;
}

} // namespace corbelan
