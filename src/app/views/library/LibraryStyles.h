#pragma once

#include <QtGlobal>

namespace corbelan {

// The measures of the My Macs sheet, built from the theme tokens in LibraryStyles.cpp.
struct MacLibrarySheetStyle
{
    int width = 0;
    int height = 0;
    int headerSpacing = 0;
    int sideMargin = 0;      // left and right of the header, check-in block and scroll content
    int headerVertical = 0;  // above and below the header row
    int checkinVertical = 0; // above and below the check-in block
    int checkinSpacing = 0;
    int sectionSpacing = 0; // between the sections in the scroll area
    int blockSpacing = 0;   // inside a section
    int titleSpacing = 0;   // between a section title and the count
    int rowSpacing = 0;     // between the glyph, the texts and the buttons of a row
    int rowHorizontal = 0;
    int rowVertical = 0;
    int rowTextSpacing = 0;
    int rowDividerIndent = 0; // where a divider between saved-Mac rows starts
    int historyDividerIndent = 0;
    int historyHorizontal = 0;
    int historyVertical = 0;
    int macGlyphWidth = 0;
    qreal emptyGlyphOpacity = 0;
    int emptyPadding = 0;
    int confirmationGlyphSize = 0;
    int errorGlyphSize = 0;
    int topMargin = 0; // above the save area and the export row
    // How many check-ins the expanded history lists.
    int historyRows = 0;

    [[nodiscard]] static const MacLibrarySheetStyle &standard();
};

} // namespace corbelan
