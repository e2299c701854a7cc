#include "design/Styles.h"

namespace corbelan {

namespace {

constexpr DynamicColor kWhite = Theme::Color::nsDynamic(0xFFFFFF, 0xFFFFFF);
// The keyboard focus ring: the accent, translucent so the shape under it stays readable.
constexpr FocusRingStyle kFocusRing{Theme::Color::accent.withAlphas(0.5, 0.6), 2.0};
constexpr qreal kDisabledTextAlpha = 0.5;
// The outline of an unchecked checkbox or radio button.
constexpr DynamicColor kChoiceBorder = Theme::Color::nsDynamic(0x9FB1C9, 0x5A7191);

MarkedChoiceStyle markedChoice()
{
    return {
        .font = Theme::Font::body(),
        .textColor = Theme::Color::text,
        .markSize = 14,
        .spacing = Theme::Space::xs,
        .disabledOpacity = 0.5,
        .focusRing = kFocusRing,
    };
}

} // namespace

const ButtonStyle &ButtonStyle::standard()
{
    static const ButtonStyle style{
        .font = Theme::Font::bodyMedium(),
        .height = 32,
        .titlePadding = 28,
        .minimumWidth = 64,
        .inset = 1,
        .radius = Theme::Radius::control,
        // The accent fills are fixed: a primary button is the same blue in dark appearance.
        .accentFill = Theme::Color::nsDynamic(0x2460CC, 0x2460CC),
        .destructiveAccentFill = Theme::Color::nsDynamic(0xB0251B, 0xB0251B),
        .plainFill = Theme::Color::nsDynamic(0xE0E9F6, 0x263B57),
        .plainBorder = Theme::Color::nsDynamic(0xBCCCE2, 0x405977),
        .destructiveFill = Theme::Color::nsDynamic(0xF7E6E4, 0x442B31),
        .destructiveBorder = Theme::Color::nsDynamic(0xD7ABA7, 0x89515B),
        .accentTitle = kWhite,
        .plainTitle = Theme::Color::text,
        .destructiveTitle = Theme::Color::tone(Tone::Critical),
        .pressedDarkening = 0.16,
        .hoverLightening = 0.06,
        .disabledFillAlpha = 0.35,
        .disabledOpacity = 0.5,
        .focusRing = kFocusRing,
    };
    return style;
}

const CheckboxStyle &CheckboxStyle::standard()
{
    static const CheckboxStyle style{
        .choice = markedChoice(),
        .boxRadius = 3.5,
        .boxFill = Theme::Color::surface,
        .boxBorder = kChoiceBorder,
        .checkedFill = Theme::Color::accent,
        .checkMark = kWhite,
        .checkStroke = 1.8,
    };
    return style;
}

const LinkStyle &LinkStyle::standard()
{
    static const LinkStyle style{
        .font = Theme::Font::body(),
        .color = Theme::Color::link,
        .disabledColor = Theme::Color::secondaryText.withAlpha(kDisabledTextAlpha),
        .focusRadius = 3,
        .focusRing = kFocusRing,
    };
    return style;
}

const QuietButtonStyle &QuietButtonStyle::standard()
{
    static const QuietButtonStyle style{
        .font = Theme::Font::body(),
        .color = Theme::Color::secondaryText,
        .hoverColor = Theme::Color::text,
        .disabledColor = Theme::Color::secondaryText.withAlpha(kDisabledTextAlpha),
        .verticalPadding = Theme::Space::xxs,
        .focusRadius = 3,
        .focusRing = kFocusRing,
    };
    return style;
}

const DisclosureStyle &DisclosureStyle::standard()
{
    static const DisclosureStyle style{
        .font = Theme::Font::label(),
        .textColor = Theme::Color::text,
        .chevronColor = Theme::Color::secondaryText,
        .chevronSize = 9,
        .spacing = Theme::Space::xs,
        .verticalPadding = Theme::Space::xxs,
        .focusRadius = 3,
        .focusRing = kFocusRing,
    };
    return style;
}

const GlyphStyle &GlyphStyle::standard()
{
    static const GlyphStyle style{
        .defaultSize = 22,
        // White marks on the darker light tones, near-black marks on the brighter dark ones.
        .markColor = Theme::Color::nsDynamic(0xFFFFFF, 0x141414),
        .strokeRatio = 0.11,
        .minimumStroke = 1.6,
        .markBoxRatio = 0.5,
        .exclamationDrop = 0.06,
        .dotRatio = 0.13,
        .exclamationDotOffset = 0.24,
        .questionDotOffset = 0.21,
        .infoDotOffset = -0.2,
    };
    return style;
}

const MacGlyphStyle &MacGlyphStyle::standard()
{
    static const MacGlyphStyle style{
        .defaultWidth = 64,
        .heightRatio = 0.82,
        .bodyFill = Theme::Color::surface,
        .bodyStroke = Theme::Color::text.withAlpha(0.72),
        .lineWidth = 1.5,
        .screenFill = Theme::Color::accent.withAlpha(0.22),
    };
    return style;
}

const BrandStyle &BrandStyle::standard()
{
    static const BrandStyle style{
        .markResource = QStringLiteral(":/design/BrandMark.svg"),
        .width = 124,
        .minimumHeight = 28,
        .markSize = 28,
        .textX = 33,
        .textHeight = 17,
        .font = Theme::Font::system(14, QFont::DemiBold),
        .textColor = Theme::Color::nsDynamic(0x14243D, 0xEDF3FF),
    };
    return style;
}

const SurfaceStyle &SurfaceStyle::standard()
{
    static const SurfaceStyle style{
        .radius = Theme::Radius::container,
        .lineWidth = 1,
        .fill = Theme::Color::surface,
        .border = Theme::Color::border,
        .cautionFill = Theme::Color::warningSurface,
    };
    return style;
}

const SectionHeadingStyle &SectionHeadingStyle::standard()
{
    static const SectionHeadingStyle style{
        .spacing = 3,
        .titleFont = Theme::Font::section(),
        .titleColor = Theme::Color::text,
        .detailFont = Theme::Font::supporting(),
        .detailColor = Theme::Color::secondaryText,
    };
    return style;
}

const CalloutStyle &CalloutStyle::standard()
{
    static const CalloutStyle style{
        .spacing = Theme::Space::m,
        .glyphSize = 18,
        .glyphTopPadding = 1,
        .textSpacing = Theme::Space::xs,
        .padding = Theme::Space::m,
        .titleFont = Theme::Font::rowTitle(),
        .messageFont = Theme::Font::body(),
        .textColor = Theme::Color::text,
    };
    return style;
}

const KeyValueRowStyle &KeyValueRowStyle::standard()
{
    static const KeyValueRowStyle style{
        .spacing = Theme::Space::m,
        .keyWidth = 150,
        .verticalPadding = 5,
        .keyFont = Theme::Font::supporting(),
        .keyColor = Theme::Color::secondaryText,
        .valueFont = Theme::Font::body(),
        .monoFont = Theme::Font::mono(),
        .valueColor = Theme::Color::text,
    };
    return style;
}

const StatusChipStyle &StatusChipStyle::standard()
{
    static const StatusChipStyle style{
        .spacing = 5,
        .glyphSize = 11,
        .horizontalPadding = 8,
        .verticalPadding = 4,
        .font = Theme::Font::label(),
    };
    return style;
}

const SymbolIconStyle &SymbolIconStyle::standard()
{
    static const SymbolIconStyle style{
        .frameWidth = 18,
        .size = 16,
        .color = Theme::Color::text,
    };
    return style;
}

const ProgressPipsStyle &ProgressPipsStyle::standard()
{
    static const ProgressPipsStyle style{
        .spacing = 4,
        .pipWidth = 22,
        .pipHeight = 5,
        .doneColor = Theme::Color::text.withAlpha(0.7),
        .pendingColor = Theme::Color::border,
    };
    return style;
}

const SpinnerStyle &SpinnerStyle::standard()
{
    static const SpinnerStyle style{
        .diameter = 16,
        .lineWidth = 1.8,
        .spokes = 12,
        .color = Theme::Color::secondaryText,
        .periodMs = 1000,
    };
    return style;
}

const IndeterminateProgressStyle &IndeterminateProgressStyle::standard()
{
    static const IndeterminateProgressStyle style{
        .height = 6,
        .minimumWidth = 120,
        .trackColor = Theme::Color::border,
        .barColor = Theme::Color::accent,
        .barFraction = 0.3,
        .periodMs = 1400,
    };
    return style;
}

const CopyValueStyle &CopyValueStyle::standard()
{
    static const CopyValueStyle style{
        .spacing = Theme::Space::xs,
        .valueFont = Theme::Font::body(),
        .valueColor = Theme::Color::text,
        .buttonFont = Theme::Font::supporting(),
        .buttonColor = Theme::Color::secondaryText,
        .buttonHoverColor = Theme::Color::text,
        .buttonMinimum = 22,
        .copySymbolScale = 1.45,
        .copySymbolLineWidth = 1.1,
        .focusRadius = 4,
        .focusRing = kFocusRing,
        .confirmationMs = Theme::Timing::copyConfirmationMs,
    };
    return style;
}

const ActionCardStyle &ActionCardStyle::standard()
{
    static const ActionCardStyle style{
        .size = QSize(220, 120),
        .fill = Theme::Color::nsDynamic(0xDDE7F7, 0x1A3152),
        .pressedFillAlpha = 0.72,
        .stroke = Theme::Color::nsDynamic(0xB4C9E5, 0x42628C),
        .lineWidth = 1,
        .inset = 1,
        .radius = Theme::Radius::container,
        .labelInsetX = 20,
        .labelInsetY = 12,
        .spacing = Theme::Space::s,
        .symbol = SymbolIconStyle{.frameWidth = 18, .size = 28, .color = Theme::Color::link},
        .symbolFrameHeight = 30,
        .titleFont = Theme::Font::section(),
        .titleColor = Theme::Color::text,
        .detailFont = Theme::Font::supporting(),
        .detailColor = Theme::Color::secondaryText,
        .focusRing = kFocusRing,
    };
    return style;
}

const OpenCoreHandoffStyle &OpenCoreHandoffStyle::standard()
{
    static const OpenCoreHandoffStyle style{
        .spacing = Theme::Space::m,
        .headingGap = Theme::Space::s,
        .headingFont = Theme::Font::section(),
        .sentenceFont = Theme::Font::supporting(),
        .stepsFont = Theme::Font::bodyMedium(),
        .textColor = Theme::Color::text,
    };
    return style;
}

const DividerStyle &DividerStyle::standard()
{
    static const DividerStyle style{.color = Theme::Color::separator, .thickness = 1};
    return style;
}

const RadioStyle &RadioStyle::standard()
{
    static const RadioStyle style{
        .choice = markedChoice(),
        .dotRatio = 0.4,
        .circleFill = Theme::Color::surface,
        .circleBorder = kChoiceBorder,
        .selectedFill = Theme::Color::accent,
        .dot = kWhite,
    };
    return style;
}

const SegmentedControlStyle &SegmentedControlStyle::standard()
{
    static const SegmentedControlStyle style{
        .font = Theme::Font::supporting(),
        .height = 24,
        .segmentPadding = 16,
        .minimumSegmentPadding = 10,
        .radius = Theme::Radius::control,
        .inset = 0.5,
        .selectionInset = 2,
        .separatorInset = 5,
        .fill = Theme::Color::surface,
        .border = Theme::Color::border,
        .selectedFill = Theme::Color::nsDynamic(0xD3E0F5, 0x2B4468),
        .selectedTitle = Theme::Color::text,
        .title = Theme::Color::secondaryText,
        .hoverFill = Theme::Color::accent.withAlphas(0.06, 0.1),
        .disabledOpacity = 0.5,
        .focusRing = kFocusRing,
    };
    return style;
}

const FieldStyle &FieldStyle::standard()
{
    static const FieldStyle style{
        .font = Theme::Font::body(),
        .height = 26,
        .fill = Theme::Color::nsDynamic(0xFFFFFF, 0x1F2D45),
        .text = Theme::Color::text,
        .placeholder = Theme::Color::secondaryText.withAlpha(0.8),
        .border = Theme::Color::nsDynamic(0xB4C3D8, 0x405977),
        .focusBorder = Theme::Color::accent,
        .selection = Theme::Color::accent,
        .selectedText = kWhite,
        .chevron = Theme::Color::secondaryText,
        .radius = Theme::Radius::control,
        .borderWidth = 1,
        .focusBorderWidth = 2,
        .horizontalPadding = Theme::Space::s,
        .chevronSize = 7,
        .chevronLineWidth = 1.5,
        .disabledOpacity = 0.5,
    };
    return style;
}

const SidebarStyle &SidebarStyle::standard()
{
    static const SidebarStyle style{
        .minimumWidth = 200,
        .maximumWidth = 280,
        .background = Theme::Color::sidebar,
        .padding = Theme::Space::s,
        .rowSpacing = 2,
        .rowHeight = 28,
        .rowHorizontalPadding = Theme::Space::s,
        .rowVerticalPadding = 2,
        .iconSpacing = Theme::Space::s,
        .minimumTrailing = 4,
        .selectionRadius = Theme::Radius::control,
        .font = Theme::Font::body(),
        .textColor = Theme::Color::text,
        .selectionFill = Theme::Color::accent.withAlphas(0.16, 0.34),
        .selectedTextColor = Theme::Color::text,
        .hoverFill = Theme::Color::text.withAlphas(0.05, 0.07),
        .symbol = SymbolIconStyle{.frameWidth = 20, .size = 16, .color = Theme::Color::secondaryText},
        .selectedSymbolColor = Theme::Color::link,
        .focusRing = kFocusRing,
    };
    return style;
}

const ToolbarButtonStyle &ToolbarButtonStyle::standard()
{
    static const ToolbarButtonStyle style{
        .size = QSize(30, 26),
        .radius = Theme::Radius::control,
        .hoverFill = Theme::Color::text.withAlphas(0.07, 0.1),
        .pressedFill = Theme::Color::text.withAlphas(0.14, 0.18),
        .symbol = SymbolIconStyle{.frameWidth = 18, .size = 18, .color = Theme::Color::secondaryText},
        .disabledOpacity = 0.5,
        .focusRing = kFocusRing,
    };
    return style;
}

const ToolbarStyle &ToolbarStyle::standard()
{
    static const ToolbarStyle style{
        .background = Theme::Color::sidebar,
        .height = 36,
        .horizontalPadding = Theme::Space::s,
        .spacing = Theme::Space::xs,
    };
    return style;
}

const MainWindowStyle &MainWindowStyle::standard()
{
    static const MainWindowStyle style{
        .initialContentSize = QSize(980, 700),
        .minimumSize = QSize(600, 460),
        .detailMinimumWidth = 420,
        .detailMinimumHeight = 360,
        // Between the two widths nothing changes, so a window dragged about that width does not
        // make the sidebar flicker.
        .collapseBelow = 700,
        .expandAt = 740,
        .firstLaunchMargin = 48,
        .firstLaunchMaximum = QSize(1040, 760),
        .assumedScreen = QSize(1024, 740),
        .divider = Theme::Color::separator,
    };
    return style;
}

const RootViewStyle &RootViewStyle::standard()
{
    static const RootViewStyle style{
        .loadingSpacing = Theme::Space::m,
        .brandMarkSize = 72,
        .spinnerSize = 16,
        .inlineSpacing = Theme::Space::s,
        .padding = Theme::Space::xxl,
        .errorSpacing = Theme::Space::l,
        .errorGlyphSize = 30,
        .errorColumnWidth = 560,
        .bannerSpacing = Theme::Space::m,
        .bannerHorizontalPadding = Theme::Space::l,
        .bannerVerticalPadding = Theme::Space::s,
        .bannerGlyphSize = 16,
        .bannerTextSpacing = 1,
        .compactBarHorizontalPadding = Theme::Space::l,
        .compactBarVerticalPadding = Theme::Space::s,
    };
    return style;
}

const SheetStyle &SheetStyle::standard()
{
    static const SheetStyle style{
        .width = 460,
        .padding = Theme::Space::xl,
        .spacing = Theme::Space::l,
        .groupSpacing = Theme::Space::xs,
        .buttonSpacing = Theme::Space::s,
    };
    return style;
}

const SettingsStyle &SettingsStyle::standard()
{
    static const SettingsStyle style{
        .paneWidth = 540,
        .contentSpacing = Theme::Space::xs,
        .buttonSpacing = Theme::Space::s,
        .tabIconSize = 22,
        .tabFont = Theme::Font::supporting(),
        .tabText = Theme::Color::text,
        .tabSelectedFill = Theme::Color::text.withAlphas(0.08, 0.12),
        .toolbarFill = Theme::Color::sidebar,
        .focusRing = kFocusRing,
    };
    return style;
}

const AboutStyle &AboutStyle::standard()
{
    static const AboutStyle style{
        .width = 360,
        .padding = Theme::Space::xl,
        .spacing = Theme::Space::s,
        .markSize = 64,
        .creditSpacing = 6,
        .nameFont = Theme::Font::system(14, QFont::Bold),
        .versionFont = Theme::Font::supporting(),
        // The small system font of the platform's About panels.
        .creditFont = Theme::Font::system(11, QFont::Normal),
    };
    return style;
}

} // namespace corbelan
