#include "views/overview/OverviewStyles.h"

namespace corbelan {

namespace {

constexpr FocusRingStyle kFocusRing{Theme::Color::accent.withAlphas(0.5, 0.6), 2.0};

} // namespace

const MacOSMapStyle &MacOSMapStyle::standard()
{
    static const MacOSMapStyle style{
        .height = 168,
        .groupSpacing = 10,
        .tileSpacing = Theme::Space::xs,
        // Below this a tile's name and status word no longer read; 84 gives them room to spare.
        .minimumTileWidth = 76,
        .maximumTileWidth = 150,
        .scrollingTileWidth = 84,
        .scrollPadding = 10,
        .headerSpace = 22,
        .headerSpacing = Theme::Space::xxs,
        .headerRuleHeight = 2,
        .headerRuleRadius = 1,
        .headerFont = Theme::Font::eyebrow(),

        .tilePadding = 7,
        .tileSpacingInside = Theme::Space::xs,
        .statusSpacing = Theme::Space::xxs,
        .artworkHeight = 44,
        .artworkRadius = Theme::Radius::control,
        // A release that cannot be installed keeps its picture, faded.
        .unavailableArtworkOpacity = 0.45,
        .tileRadius = 9,
        .tileFill = Theme::Color::surface,
        .selectedTileFill = Theme::Color::accent.withAlpha(0.13),
        .tileBorder = Theme::Color::separator,
        .selectedTileBorder = Theme::Color::accent,
        .tileBorderWidth = 1,
        .selectedTileBorderWidth = 2,
        .eyebrowFont = Theme::Font::eyebrow(),
        .eyebrowColor = Theme::Color::secondaryText,
        // "macOS 10.15" is the longest number by far; at full size it alone would make every tile
        // wider than the row has room for, and the row would scroll.
        .eyebrowMinimumScale = 0.85,
        .nameFont = Theme::Font::rowTitle(),
        .nameColor = Theme::Color::text,
        .nameMinimumScale = 0.75,
        .statusFont = Theme::Font::supporting(),
        .statusMinimumScale = 0.8,
        .glyphSize = 11,
        .focusRing = kFocusRing,

        // White on a dark translucent capsule reads on every painting, light or dark.
        .badgeFont = Theme::Font::system(8, QFont::Bold),
        .badgeText = Theme::Color::nsDynamic(0xFFFFFF, 0xFFFFFF),
        .badgeFill = Theme::Color::nsDynamic(0x000000, 0x000000).withAlpha(0.55),
        .badgeHorizontalPadding = Theme::Space::xxs,
        .badgeVerticalPadding = 2,
        .badgeMargin = Theme::Space::xxs,
        .badgeMinimumScale = 0.6,

        .iconSize = 30,
        .iconMargin = Theme::Space::xxs,
        .iconShadow = Theme::Color::nsDynamic(0x000000, 0x000000).withAlpha(0.25),
        .iconShadowOffset = 1,
    };
    return style;
}

const OptionRowStyle &OptionRowStyle::standard()
{
    static const OptionRowStyle style{
        .spacing = Theme::Space::m,
        .glyphSize = 16,
        .glyphFrameWidth = 18,
        .minimumGap = Theme::Space::s,
        .horizontalPadding = Theme::Space::l,
        .verticalPadding = 7,
        // The divider starts where the row's text does, past the glyph.
        .dividerIndent = 40,
        .nameFont = Theme::Font::body(),
        .selectedNameFont = Theme::Font::rowTitle(),
        .nameColor = Theme::Color::text,
        .installedFont = Theme::Font::eyebrow(),
        .installedColor = Theme::Color::secondaryText,
        .labelFont = Theme::Font::supporting(),
        .selectedFill = Theme::Color::accent.withAlpha(0.12),
        .focusRing = kFocusRing,
    };
    return style;
}

const OverviewStyle &OverviewStyle::standard()
{
    static const OverviewStyle style{
        .macGlyphWidth = 52,
        .identityNameSpacing = 2,
        .modelIconWidth = 17,
        .minimumGap = Theme::Space::s,
        .verdictGlyphSize = 18,
        // Longer lines of the verdict's summary get hard to follow.
        .summaryMaximumWidth = 620,
        .findingMarkerWidth = 10,
        .updateGlyphSize = 12,
        .spinnerSize = 14,
    };
    return style;
}

} // namespace corbelan
