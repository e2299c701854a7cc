/*
 * Supplies the lengths that the download and kit views share, as one constant built on first call
 * and handed out by reference.
 */
#include "views/downloads/DownloadsStyles.h"

namespace corbelan {

const DownloadsStyle &DownloadsStyle::standard()
{
    // Designated initializers must keep the struct's declaration order, and a field left out would
    // silently stay 0.
    static const DownloadsStyle style{
        .titleSpacing = 2,
        .installerIconSize = 22,
        .channelPaddingX = 6,
        .channelPaddingY = 2,
        .channelRadius = 4,
        .downloadBarWidth = 160,
        .smallSpinner = 14,
        .titleSpinner = 16,
        .upstreamGlyph = 12,
        .indeterminateHeight = 6,
        .messageGlyph = 18,
        .rowGlyph = 16,
        .rowGlyphColumn = 20,
        .rowDividerInset = 44,
        .overviewGlyph = 14,
        .stepMarker = 16,
        .stepGlyph = 14,
        .stepCircle = 12,
        .kitBarWidth = 380,
        .resultGlyph = 13,
        .completionGlyph = 20,
        .nextGlyph = 12,
        .failureGlyph = 16,
        .sheetWidth = 470,
        .brandMark = 40,
    };
    return style;
}

} // namespace corbelan
