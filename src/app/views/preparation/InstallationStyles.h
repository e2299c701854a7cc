#pragma once

#include "design/Styles.h"

#include <QSize>

namespace corbelan {

// The measures of the installation area's own pieces, built from the theme tokens in
// InstallationStyles.cpp; the pieces hold no literals of their own.

struct RouteMapStyle
{
    int milestoneCircle = 0;      // the circle behind a milestone's symbol
    int milestoneSymbol = 0;      // the symbol inside it
    qreal currentFillOpacity = 0; // the accent behind the current milestone
    qreal otherFillOpacity = 0;   // the secondary text colour behind the others
    qreal currentOutline = 0;
    qreal otherOutline = 0;
    int arrowSymbol = 0;
    int arrowTopPadding = 0; // lines the arrow up with the circles' middle
    int statusSpacing = 0;   // between a status line and its detail
    int statusMinimumGap = 0;

    [[nodiscard]] static const RouteMapStyle &standard();
};

struct StepCardStyle
{
    int symbolSize = 0;
    QSize symbolFrame;
    int badgeSize = 0; // the number's circle over the symbol's bottom-trailing corner
    DynamicColor badgeFill;
    DynamicColor badgeText;
    int textSpacing = 0;

    [[nodiscard]] static const StepCardStyle &standard();
};

struct HandoffSheetStyle
{
    QSize minimum;
    QSize ideal;
    QSize maximum;
    int headerSpacing = 0;
    int stepBadge = 0; // the numbered circle of a guide step
    int stepTextSpacing = 0;

    [[nodiscard]] static const HandoffSheetStyle &standard();
};

} // namespace corbelan
