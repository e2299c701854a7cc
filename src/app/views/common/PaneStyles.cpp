/*
 * Supplies the shared measures, fonts and colours that pane layouts use when a caller passes no
 * style of its own. Each standard() builds its style on the first call and returns a reference to
 * that same object from then on, so the reference stays good while the program runs and the theme
 * fonts are not asked for during static initialisation.
 */
#include "views/common/PaneStyles.h"

namespace corbelan {

const PaneColumnStyle &PaneColumnStyle::standard()
{
    static const PaneColumnStyle style{
        .horizontalPadding = Theme::Space::xxl,
        .topPadding = Theme::Space::xl,
        .compactTopPadding = Theme::Space::m,
        .bottomPadding = Theme::Space::xxl,
        .maximumWidth = Theme::contentWidth,
    };
    return style;
}

const TitledRowsStyle &TitledRowsStyle::standard()
{
    static const TitledRowsStyle style{
        .padding = Theme::Space::xl,
        .spacing = Theme::Space::l,
        .rowSpacing = Theme::Space::m,
        .titleWidth = 150,
        .contentSpacing = Theme::Space::xs,
        .titleFont = Theme::Font::body(),
        .titleColor = Theme::Color::text,
        .explanationFont = Theme::Font::supporting(),
        .explanationColor = Theme::Color::secondaryText,
    };
    return style;
}

const PaneHeaderStyle &PaneHeaderStyle::standard()
{
    static const PaneHeaderStyle style{
        .titleSpacing = 3,
        .spacing = Theme::Space::l,
        .titleFont = Theme::Font::paneTitle(),
        .titleColor = Theme::Color::text,
        .subtitleFont = Theme::Font::body(),
        .subtitleColor = Theme::Color::secondaryText,
    };
    return style;
}

} // namespace corbelan
