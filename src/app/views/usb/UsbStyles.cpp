#include "views/usb/UsbStyles.h"

#include "design/Theme.h"

namespace corbelan {

const UsbStyle &UsbStyle::standard()
{
    static const UsbStyle style{
        .sheetWidth = 520,
        .sheetContentHeight = 470,
        .sheetContentLeast = 120,
        .brandSide = 40,
        .radioSide = 16,
        .radioStroke = 1.5,
        .radioInset = 4,
        .rowTextSpacing = 2,
        .compactMinimumGap = Theme::Space::s,
        .chooserDrive = {.frameWidth = 30, .size = 26, .color = Theme::Color::link},
        .compactDrive = {.frameWidth = 32, .size = 26, .color = Theme::Color::link},
        .cardDrive = {.frameWidth = 34, .size = 30, .color = Theme::Color::accent},
        .statusGlyphSize = 16,
        .statusGlyphFrame = 20,
        .statusRowVerticalPadding = Theme::Space::s + 2,
        // The divider starts where a status row's text does, past its glyph.
        .resultDividerIndent = 44,
        .stepNumberWidth = 14,
        .stepNumberPixelSize = 12,
        .detailGlyphSize = 12,
        .phaseMarkSlot = 16,
        .phaseSpinnerSide = 14,
        .phaseGlyphSize = 14,
        .pendingCircleSide = 12,
        .pendingCircleStroke = 1.5,
        .progressMaximumWidth = 380,
    };
    return style;
}

} // namespace corbelan
