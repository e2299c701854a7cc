#pragma once

#include "design/Styles.h"

#include <QFont>

namespace corbelan {

// The measures of the overview page's own pieces, built from the theme tokens in
// OverviewStyles.cpp; the pieces hold no literals of their own.

struct MacOSMapStyle
{
    int height = 0;           // the map's frame, scroll bar included
    int groupSpacing = 0;     // between two bands
    int tileSpacing = 0;      // between two tiles of one band
    int minimumTileWidth = 0; // narrower tiles would not fit: the row scrolls instead
    int maximumTileWidth = 0;
    int scrollingTileWidth = 0;
    int scrollPadding = 0; // below a scrolling row, clear of the scroll bar
    int headerSpace = 0;   // above the tiles, where the band header sits
    int headerSpacing = 0; // between the band title and its rule
    int headerRuleHeight = 0;
    qreal headerRuleRadius = 0;
    QFont headerFont;

    // Tiles
    int tilePadding = 0;
    int tileSpacingInside = 0;
    int statusSpacing = 0;
    int artworkHeight = 0;
    qreal artworkRadius = 0;
    qreal unavailableArtworkOpacity = 0;
    qreal tileRadius = 0;
    DynamicColor tileFill;
    DynamicColor selectedTileFill;
    DynamicColor tileBorder;
    DynamicColor selectedTileBorder;
    qreal tileBorderWidth = 0;
    qreal selectedTileBorderWidth = 0;
    QFont eyebrowFont;
    DynamicColor eyebrowColor;
    qreal eyebrowMinimumScale = 0;
    QFont nameFont;
    DynamicColor nameColor;
    qreal nameMinimumScale = 0;
    QFont statusFont;
    qreal statusMinimumScale = 0;
    int glyphSize = 0;
    FocusRingStyle focusRing;

    // The "newest stable" badge over the artwork's top-trailing corner.
    QFont badgeFont;
    DynamicColor badgeText;
    DynamicColor badgeFill;
    int badgeHorizontalPadding = 0;
    int badgeVerticalPadding = 0;
    int badgeMargin = 0;
    qreal badgeMinimumScale = 0;

    // The installer's icon over the artwork's bottom-leading corner.
    int iconSize = 0;
    int iconMargin = 0;
    DynamicColor iconShadow;
    qreal iconShadowOffset = 0;

    [[nodiscard]] static const MacOSMapStyle &standard();
};

struct OptionRowStyle
{
    int spacing = 0;
    int glyphSize = 0;
    int glyphFrameWidth = 0;
    int minimumGap = 0;
    int horizontalPadding = 0;
    int verticalPadding = 0;
    int dividerIndent = 0;
    QFont nameFont;
    QFont selectedNameFont;
    DynamicColor nameColor;
    QFont installedFont;
    DynamicColor installedColor;
    QFont labelFont;
    DynamicColor selectedFill;
    FocusRingStyle focusRing;

    [[nodiscard]] static const OptionRowStyle &standard();
};

struct OverviewStyle
{
    int macGlyphWidth = 0;
    int identityNameSpacing = 0;
    int modelIconWidth = 0;
    int minimumGap = 0;
    int verdictGlyphSize = 0;
    int summaryMaximumWidth = 0;
    int findingMarkerWidth = 0;
    int updateGlyphSize = 0;
    int spinnerSize = 0;

    [[nodiscard]] static const OverviewStyle &standard();
};

} // namespace corbelan
