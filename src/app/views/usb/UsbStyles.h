#pragma once

#include "design/Styles.h"

namespace corbelan {

// The measures of the installer-USB screens (the page, the sheet and the connected-USB card),
// built from the theme tokens in UsbStyles.cpp; the screens hold no literals of their own.
struct UsbStyle
{
    // The sheet
    int sheetWidth = 0;
    int sheetContentHeight = 0; // the most the scrolling content grows before it scrolls
    int sheetContentLeast = 0;  // the least it shrinks to where the window is short
    int brandSide = 0;

    // Drive rows and cards
    int radioSide = 0; // the chooser's radio mark
    qreal radioStroke = 0;
    int radioInset = 0;           // the selected mark's dot inside its ring
    int rowTextSpacing = 0;       // between the lines of a chooser row
    int compactMinimumGap = 0;    // before the compact card's chip
    SymbolIconStyle chooserDrive; // a chooser row's drive
    SymbolIconStyle compactDrive; // a compact card line's drive
    SymbolIconStyle cardDrive;    // a full card's drive block

    // Status rows of the result
    int statusGlyphSize = 0;
    int statusGlyphFrame = 0;
    int statusRowVerticalPadding = 0;
    int resultDividerIndent = 0;
    int stepNumberWidth = 0;
    int stepNumberPixelSize = 0;
    int detailGlyphSize = 0; // the card's detail rows

    // Creation progress
    int phaseMarkSlot = 0;
    int phaseSpinnerSide = 0;
    int phaseGlyphSize = 0;
    int pendingCircleSide = 0;
    qreal pendingCircleStroke = 0;
    int progressMaximumWidth = 0;

    [[nodiscard]] static const UsbStyle &standard();
};

} // namespace corbelan
