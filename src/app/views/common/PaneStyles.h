#pragma once

#include "design/Styles.h"

#include <QFont>
#include <QMargins>

namespace corbelan {

// The measures of the layout pieces that every pane shares, built from the theme tokens in
// PaneStyles.cpp; the pieces hold no literals of their own.

// A pane's scrolling column: padded, centred and at most maximumWidth wide.
struct PaneColumnStyle
{
    int horizontalPadding = 0;
    int topPadding = 0;
    int compactTopPadding = 0;
    int bottomPadding = 0;
    int maximumWidth = 0;

    [[nodiscard]] static const PaneColumnStyle &standard();
};

// A pane of titled rows (the settings panes): titles right-aligned in a column of titleWidth,
// each row's content stacked beside its title.
struct TitledRowsStyle
{
    int padding = 0;    // around the pane
    int spacing = 0;    // between two rows
    int rowSpacing = 0; // between a title and its content
    int titleWidth = 0;
    int contentSpacing = 0; // between the parts of one row's content
    QFont titleFont;
    DynamicColor titleColor;
    QFont explanationFont;
    DynamicColor explanationColor;

    [[nodiscard]] static const TitledRowsStyle &standard();
};

struct PaneHeaderStyle
{
    int titleSpacing = 0; // between the title and the subtitle
    int spacing = 0;      // between the titles and the trailing content
    QFont titleFont;
    DynamicColor titleColor;
    QFont subtitleFont;
    DynamicColor subtitleColor;

    [[nodiscard]] static const PaneHeaderStyle &standard();
};

} // namespace corbelan
