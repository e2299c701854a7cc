#include "views/preparation/InstallationStyles.h"

#include "design/Theme.h"

namespace corbelan {

const RouteMapStyle &RouteMapStyle::standard()
{
    static const RouteMapStyle style = [] {
        RouteMapStyle s;
        s.milestoneCircle = 48;
        s.milestoneSymbol = 25;
        s.currentFillOpacity = 0.14;
        s.otherFillOpacity = 0.08;
        s.currentOutline = 2;
        s.otherOutline = 1;
        s.arrowSymbol = 12;
        // Half the circle less half the arrow, near enough for the arrow to sit on the circles' middle.
        s.arrowTopPadding = 17;
        s.statusSpacing = 2;
        s.statusMinimumGap = Theme::Space::s;
        return s;
    }();
    return style;
}

const StepCardStyle &StepCardStyle::standard()
{
    static const StepCardStyle style = [] {
        StepCardStyle s;
        s.symbolSize = 30;
        s.symbolFrame = QSize(46, 44);
        s.badgeSize = 20;
        s.badgeFill = Theme::Color::accent;
        // The number reads like a title on an accent button.
        s.badgeText = ButtonStyle::standard().accentTitle;
        s.textSpacing = 3;
        return s;
    }();
    return style;
}

const HandoffSheetStyle &HandoffSheetStyle::standard()
{
    static const HandoffSheetStyle style = [] {
        HandoffSheetStyle s;
        s.minimum = QSize(480, 440);
        s.ideal = QSize(600, 650);
        s.maximum = QSize(680, 760);
        s.headerSpacing = Theme::Space::xxs;
        s.stepBadge = 28;
        s.stepTextSpacing = Theme::Space::xxs;
        return s;
    }();
    return style;
}

} // namespace corbelan
