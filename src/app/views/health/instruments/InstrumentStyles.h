#pragma once

#include "design/Styles.h"

#include <QFont>

namespace corbelan {

// The measures of the Health screens' instruments, built from the theme and instrument tokens in
// InstrumentStyles.cpp; the instruments hold no literals of their own.

struct DialGaugeStyle
{
    qreal defaultSize = 0; // width and height of the dial when the caller gives none
    qreal lineWidth = 0;   // track and value arc
    qreal tickInset = 0;   // the tick ring inside the dial's frame, every side
    qreal tickWidth = 0;
    qreal tickOpacity = 0; // of the secondary text colour
    qreal majorTickLength = 0;
    qreal minorTickLength = 0;
    qreal tickOuterGap = 0;      // ticks end this far inside their ring
    qreal textInset = 0;         // the centre text, left and right
    qreal unitSpacing = 0;       // between the number and its unit
    qreal titleSpacing = 0;      // above the title
    qreal minimumScale = 0;      // the number and unit shrink this far before they are cut
    int captionSpacing = 0;      // between the dial and its caption
    qreal captionExtraWidth = 0; // the caption may be this much wider than the dial
    int captionLines = 0;
    QFont valueFont;
    QFont unitFont;
    QFont titleFont;
    QFont captionFont;
    DynamicColor track;
    DynamicColor text;
    DynamicColor secondaryText;

    [[nodiscard]] static const DialGaugeStyle &standard();
};

struct SparklineStyle
{
    int defaultCapacity = 0;
    qreal lineWidth = 0;
    qreal areaTopOpacity = 0;
    qreal areaBottomOpacity = 0;
    qreal headroom = 0;     // automatic top = the largest value times this
    qreal smallestSpan = 0; // keeps the scale's span above zero
    int minimumHeight = 0;

    [[nodiscard]] static const SparklineStyle &standard();
};

struct SegmentedMeterStyle
{
    qreal defaultHeight = 0;
    qreal gap = 0; // between two segments
    DynamicColor track;

    [[nodiscard]] static const SegmentedMeterStyle &standard();
};

struct CoreBarsStyle
{
    qreal barHeight = 0;
    qreal radius = 0;
    qreal minimumFill = 0; // a load of 0 still shows this stub
    qreal spacing = 0;
    qreal denseSpacing = 0; // from denseFrom bars on
    int denseFrom = 0;
    qreal cautionAbove = 0; // a load above this is drawn in the caution colour
    DynamicColor track;
    DynamicColor fill;
    DynamicColor cautionFill;

    [[nodiscard]] static const CoreBarsStyle &standard();
};

struct LegendStyle
{
    qreal dotSize = 0;
    int spacing = 0;
    QFont font;
    DynamicColor textColor;

    [[nodiscard]] static const LegendStyle &standard();
};

struct InstrumentPanelStyle
{
    int padding = 0;
    int spacing = 0;  // between the title line and the content
    int titleGap = 0; // at least this between the title and the accessory
    qreal radius = 0;
    qreal borderWidth = 0;
    QFont titleFont;
    DynamicColor titleColor;
    DynamicColor fill;
    DynamicColor border;

    [[nodiscard]] static const InstrumentPanelStyle &standard();
};

struct ReadingRowStyle
{
    int spacing = 0;
    int minimumGap = 0; // between the label and the rest
    QFont labelFont;
    QFont detailFont;
    QFont valueFont;
    DynamicColor labelColor;
    DynamicColor detailColor;
    DynamicColor valueColor;

    [[nodiscard]] static const ReadingRowStyle &standard();
};

struct UnavailableReadingStyle
{
    int spacing = 0;
    QFont titleFont;
    QFont messageFont;
    DynamicColor titleColor;
    DynamicColor messageColor;

    [[nodiscard]] static const UnavailableReadingStyle &standard();
};

struct WhyDisclosureStyle
{
    int spacing = 0;       // between the button and the explanation
    int buttonSpacing = 0; // between the triangle and the words
    QFont font;
    DynamicColor triangleColor;
    DynamicColor titleColor;
    DynamicColor explanationColor;
    FocusRingStyle focusRing;

    [[nodiscard]] static const WhyDisclosureStyle &standard();
};

} // namespace corbelan
