/*
 * Fills in the two style records of the troubleshooting page from the theme's spacing, fonts and
 * colours and a few plain numbers. Each standard() builds its record on the first call and returns
 * a reference to that same object from then on. Callers may therefore keep the reference, as
 * TroubleshootingView does in m_style.
 */
#include "views/troubleshooting/TroubleshootingStyles.h"

namespace corbelan {

const TroubleshootingStyle &TroubleshootingStyle::standard()
{
    // The 720 is compared with the page's width including the list column, so at exactly 720 the
    // 290 of the list leaves less than 430 for the open topic.
    static const TroubleshootingStyle style{
        .twoColumnWidth = 720,
        .listWidth = 290,
        .listPadding = QMargins(Theme::Space::l, Theme::Space::xl, Theme::Space::l, Theme::Space::xl),
        // Longer lines of a topic's checks get hard to follow.
        .detailMaximumWidth = 640,
        .detailPadding = QMargins(Theme::Space::xxl, Theme::Space::xl, Theme::Space::xxl, Theme::Space::xl),
        .introMaximumWidth = 480,
        .introSymbol = {.frameWidth = 32, .size = 32, .color = Theme::Color::link},
        .spacing = Theme::Space::l,
        .headerSpacing = Theme::Space::xs,
        .groupSpacing = Theme::Space::xxs,
        .groupTitlePadding = QMargins(Theme::Space::s, Theme::Space::s, 0, Theme::Space::xxs),
        .numberWidth = 18,
    };
    return style;
}

const TopicRowStyle &TopicRowStyle::standard()
{
    // The focus ring is copied from the link style while this record is built, so rows and links
    // start from one definition of it.
    static const TopicRowStyle style{
        .horizontalPadding = Theme::Space::s,
        .verticalPadding = Theme::Space::s,
        .spacing = Theme::Space::s,
        .titleSpacing = 1,
        .radius = Theme::Radius::control,
        .titleFont = Theme::Font::bodyMedium(),
        .titleColor = Theme::Color::text,
        .noteFont = Theme::Font::supporting(),
        .noteColor = Theme::Color::secondaryText,
        .chevronFont = Theme::Font::section(),
        .chevronColor = Theme::Color::secondaryText,
        .hoverFill = Theme::Color::border,
        .selectedFill = Theme::Color::accent,
        .selectedText = Theme::Color::nsDynamic(0xFFFFFF, 0xFFFFFF),
        .selectedNoteAlpha = 0.9,
        .focusRing = LinkStyle::standard().focusRing,
    };
    return style;
}

} // namespace corbelan
