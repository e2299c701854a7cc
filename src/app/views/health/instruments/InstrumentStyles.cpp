/*
 * Holds the numbers, fonts and colours behind each instrument's default look. Each standard()
 * fills a function-local static on its first call and returns that same object from then on, so a
 * widget can keep the reference instead of a copy. Filling on first use also matters for the
 * fonts: QFont needs the GUI application object, so the first call must come after that exists.
 * The designated initialisers have to stay in the order in which the header declares the fields,
 * and a field left out keeps the header's default.
 */
#include "views/health/instruments/InstrumentStyles.h"

#include "views/health/instruments/Instrument.h"

namespace corbelan {

const DialGaugeStyle &DialGaugeStyle::standard()
{
    // A dial of 128 has its tick ring 14 in on every side, so 100 across; the centre text gets 128
    // - 2 * 18 = 92 in width, and the caption may reach 128 + 40 = 168.
    static const DialGaugeStyle style{
        .defaultSize = 128,
        .lineWidth = 9,
        .tickInset = 14,
        .tickWidth = 1,
        .tickOpacity = 0.35,
        .majorTickLength = 7,
        .minorTickLength = 4,
        .tickOuterGap = 1,
        .textInset = 18,
        .unitSpacing = 2,
        .titleSpacing = 1,
        .minimumScale = 0.6,
        .captionSpacing = Theme::Space::s,
        .captionExtraWidth = 40,
        .captionLines = 2,
        .valueFont = Instrument::value(),
        .unitFont = Instrument::unit(),
        .titleFont = Theme::Font::eyebrow(),
        .captionFont = Theme::Font::supporting(),
        .track = Instrument::track,
        .text = Theme::Color::text,
        .secondaryText = Theme::Color::secondaryText,
    };
    return style;
}

const SparklineStyle &SparklineStyle::standard()
{
    // A largest value of 40 gives an automatic top of 40 * 1.15 = 46. A floor and top that
    // coincide would leave a span of zero to divide by, hence smallestSpan.
    static const SparklineStyle style{
        .defaultCapacity = 120,
        .lineWidth = 1.5,
        .areaTopOpacity = 0.22,
        .areaBottomOpacity = 0.02,
        // The highest point sits at about 87 % of the height.
        .headroom = 1.15,
        .smallestSpan = 0.000001,
        .minimumHeight = 40,
    };
    return style;
}

const SegmentedMeterStyle &SegmentedMeterStyle::standard()
{
    static const SegmentedMeterStyle style{.defaultHeight = 8, .gap = 1, .track = Instrument::track};
    return style;
}

const CoreBarsStyle &CoreBarsStyle::standard()
{
    // 16 bars spend 15 * 3 = 45 on gaps, 17 bars only 16 * 2 = 32. A load of exactly 0.85 keeps
    // the normal fill.
    static const CoreBarsStyle style{
        .barHeight = 34,
        .radius = 1.5,
        .minimumFill = 1.5,
        .spacing = 3,
        // Many cores leave thin bars; a narrower gap keeps them readable.
        .denseSpacing = 2,
        .denseFrom = 17,
        .cautionAbove = 0.85,
        .track = Instrument::track,
        .fill = Theme::Color::accent,
        .cautionFill = Instrument::caution,
    };
    return style;
}

const LegendStyle &LegendStyle::standard()
{
    static const LegendStyle style{
        .dotSize = 7,
        .spacing = Theme::Space::xxs,
        .font = Theme::Font::supporting(),
        .textColor = Theme::Color::secondaryText,
    };
    return style;
}

const InstrumentPanelStyle &InstrumentPanelStyle::standard()
{
    static const InstrumentPanelStyle style{
        .padding = Theme::Space::l,
        .spacing = Theme::Space::m,
        .titleGap = Theme::Space::s,
        .radius = Theme::Radius::container,
        .borderWidth = 1,
        .titleFont = Theme::Font::eyebrow(),
        .titleColor = Theme::Color::secondaryText,
        .fill = Instrument::panel,
        .border = Theme::Color::border,
    };
    return style;
}

const ReadingRowStyle &ReadingRowStyle::standard()
{
    static const ReadingRowStyle style{
        .spacing = Theme::Space::s,
        .minimumGap = Theme::Space::s,
        .labelFont = Theme::Font::body(),
        .detailFont = Theme::Font::supporting(),
        .valueFont = Instrument::reading(),
        .labelColor = Theme::Color::secondaryText,
        .detailColor = Theme::Color::secondaryText,
        .valueColor = Theme::Color::text,
    };
    return style;
}

const UnavailableReadingStyle &UnavailableReadingStyle::standard()
{
    static const UnavailableReadingStyle style{
        .spacing = 3,
        .titleFont = Theme::Font::label(),
        .messageFont = Theme::Font::supporting(),
        .titleColor = Theme::Color::text,
        .messageColor = Theme::Color::secondaryText,
    };
    return style;
}

const WhyDisclosureStyle &WhyDisclosureStyle::standard()
{
    // WhyButton adds the ring's width of 2 on every side of its text, so a wider ring also makes
    // the button larger.
    static const WhyDisclosureStyle style{
        .spacing = 3,
        .buttonSpacing = Theme::Space::xxs,
        .font = Theme::Font::supporting(),
        .triangleColor = Theme::Color::secondaryText,
        .titleColor = Theme::Color::accent,
        .explanationColor = Theme::Color::secondaryText,
        .focusRing = FocusRingStyle{Theme::Color::accent.withAlphas(0.5, 0.6), 2.0},
    };
    return style;
}

} // namespace corbelan
