#pragma once

#include "design/Styles.h"

#include <QFont>
#include <QMargins>

namespace corbelan {

// The measures of the troubleshooting page's own pieces, built from the theme tokens in
// TroubleshootingStyles.cpp; the pieces hold no literals of their own.

struct TroubleshootingStyle
{
    int twoColumnWidth = 0;     // the narrowest page that shows the list beside the open topic
    int listWidth = 0;          // the topic list beside the open topic
    QMargins listPadding;       // around the topic list beside the open topic
    int detailMaximumWidth = 0; // the open topic or the intro beside the list
    QMargins detailPadding;     // around the open topic or the intro beside the list
    int introMaximumWidth = 0;
    SymbolIconStyle introSymbol;
    int spacing = 0;       // between the blocks of the list, the intro and the unavailable page
    int headerSpacing = 0; // inside the list's header
    int groupSpacing = 0;  // between the title and the rows of one group
    QMargins groupTitlePadding;
    int numberWidth = 0; // the column a topic's check numbers are right-aligned in

    [[nodiscard]] static const TroubleshootingStyle &standard();
};

struct TopicRowStyle
{
    int horizontalPadding = 0;
    int verticalPadding = 0;
    int spacing = 0;      // between the titles and the chevron
    int titleSpacing = 0; // between the title and the note
    qreal radius = 0;
    QFont titleFont;
    DynamicColor titleColor;
    QFont noteFont;
    DynamicColor noteColor;
    QFont chevronFont;
    DynamicColor chevronColor;
    DynamicColor hoverFill;
    DynamicColor selectedFill;
    DynamicColor selectedText; // the title and the chevron on the selected fill
    qreal selectedNoteAlpha = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const TopicRowStyle &standard();
};

} // namespace corbelan
