#pragma once

#include "design/Theme.h"

#include <QFont>
#include <QSize>
#include <QString>

namespace corbelan {

// One style per control: every colour, font, length and duration a control draws with. Each
// control takes its style by const& with standard() as the default; the values live in
// Styles.cpp, built from the theme tokens, so controls hold no literals of their own.

struct FocusRingStyle
{
    DynamicColor color;
    qreal width = 0;
};

struct ButtonStyle
{
    QFont font;
    int height = 0;
    int titlePadding = 0; // added to the measured title width
    int minimumWidth = 0;
    qreal inset = 0;
    qreal radius = 0;
    DynamicColor accentFill;
    DynamicColor destructiveAccentFill;
    DynamicColor plainFill;
    DynamicColor plainBorder;
    DynamicColor destructiveFill;
    DynamicColor destructiveBorder;
    DynamicColor accentTitle;
    DynamicColor plainTitle;
    DynamicColor destructiveTitle;
    qreal pressedDarkening = 0; // fraction of black blended in while pressed
    qreal hoverLightening = 0;  // fraction of white blended in while hovered
    qreal disabledFillAlpha = 0;
    qreal disabledOpacity = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const ButtonStyle &standard();
};

// What a checkbox and a radio button share: a mark of markSize, then the title on one line.
struct MarkedChoiceStyle
{
    QFont font;
    DynamicColor textColor;
    int markSize = 0;
    int spacing = 0; // between the mark and the title
    qreal disabledOpacity = 0;
    FocusRingStyle focusRing;
};

struct CheckboxStyle
{
    MarkedChoiceStyle choice;
    qreal boxRadius = 0;
    DynamicColor boxFill;
    DynamicColor boxBorder;
    DynamicColor checkedFill;
    DynamicColor checkMark;
    qreal checkStroke = 0;

    [[nodiscard]] static const CheckboxStyle &standard();
};

struct LinkStyle
{
    QFont font;
    DynamicColor color;
    DynamicColor disabledColor;
    qreal focusRadius = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const LinkStyle &standard();
};

struct QuietButtonStyle
{
    QFont font;
    DynamicColor color;
    DynamicColor hoverColor;
    DynamicColor disabledColor;
    int verticalPadding = 0;
    qreal focusRadius = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const QuietButtonStyle &standard();
};

struct DisclosureStyle
{
    QFont font;
    DynamicColor textColor;
    DynamicColor chevronColor;
    int chevronSize = 0;
    int spacing = 0;
    int verticalPadding = 0;
    qreal focusRadius = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const DisclosureStyle &standard();
};

struct GlyphStyle
{
    int defaultSize = 0;
    DynamicColor markColor;
    qreal strokeRatio = 0;   // mark line width as a share of the glyph size...
    qreal minimumStroke = 0; // ...but never thinner than this
    qreal markBoxRatio = 0;  // side of the square the mark is drawn in
    qreal exclamationDrop = 0;
    qreal dotRatio = 0;
    qreal exclamationDotOffset = 0;
    qreal questionDotOffset = 0;
    qreal infoDotOffset = 0;

    [[nodiscard]] static const GlyphStyle &standard();
};

struct MacGlyphStyle
{
    int defaultWidth = 0;
    qreal heightRatio = 0;
    DynamicColor bodyFill;
    DynamicColor bodyStroke;
    qreal lineWidth = 0;
    DynamicColor screenFill;

    [[nodiscard]] static const MacGlyphStyle &standard();
};

struct BrandStyle
{
    QString markResource; // the "BrandMark" image
    int width = 0;
    int minimumHeight = 0;
    int markSize = 0;
    int textX = 0;
    int textHeight = 0;
    QFont font;
    DynamicColor textColor;

    [[nodiscard]] static const BrandStyle &standard();
};

struct SurfaceStyle
{
    qreal radius = 0;
    qreal lineWidth = 0;
    DynamicColor fill;
    DynamicColor border;
    DynamicColor cautionFill;

    [[nodiscard]] static const SurfaceStyle &standard();
};

struct SectionHeadingStyle
{
    int spacing = 0;
    QFont titleFont;
    DynamicColor titleColor;
    QFont detailFont;
    DynamicColor detailColor;

    [[nodiscard]] static const SectionHeadingStyle &standard();
};

struct CalloutStyle
{
    int spacing = 0;
    int glyphSize = 0;
    int glyphTopPadding = 0;
    int textSpacing = 0;
    int padding = 0;
    QFont titleFont;
    QFont messageFont;
    DynamicColor textColor;

    [[nodiscard]] static const CalloutStyle &standard();
};

struct KeyValueRowStyle
{
    int spacing = 0;
    int keyWidth = 0;
    int verticalPadding = 0;
    QFont keyFont;
    DynamicColor keyColor;
    QFont valueFont;
    QFont monoFont;
    DynamicColor valueColor;

    [[nodiscard]] static const KeyValueRowStyle &standard();
};

struct StatusChipStyle
{
    int spacing = 0;
    int glyphSize = 0;
    int horizontalPadding = 0;
    int verticalPadding = 0;
    QFont font;

    [[nodiscard]] static const StatusChipStyle &standard();
};

struct SymbolIconStyle
{
    int frameWidth = 0;
    int size = 0;
    DynamicColor color;

    [[nodiscard]] static const SymbolIconStyle &standard();
};

struct ProgressPipsStyle
{
    int spacing = 0;
    int pipWidth = 0;
    int pipHeight = 0;
    DynamicColor doneColor;
    DynamicColor pendingColor;

    [[nodiscard]] static const ProgressPipsStyle &standard();
};

struct SpinnerStyle
{
    int diameter = 0;
    qreal lineWidth = 0;
    int spokes = 0;
    DynamicColor color;
    int periodMs = 0;

    [[nodiscard]] static const SpinnerStyle &standard();
};

struct IndeterminateProgressStyle
{
    int height = 0;
    int minimumWidth = 0;
    DynamicColor trackColor;
    DynamicColor barColor;
    qreal barFraction = 0; // length of the moving bar as a share of the track
    int periodMs = 0;

    [[nodiscard]] static const IndeterminateProgressStyle &standard();
};

struct CopyValueStyle
{
    int spacing = 0;
    QFont valueFont;
    DynamicColor valueColor;
    QFont buttonFont;
    DynamicColor buttonColor;
    DynamicColor buttonHoverColor;
    int buttonMinimum = 0;
    qreal copySymbolScale = 0; // side of the drawn copy symbol, in x-heights
    qreal copySymbolLineWidth = 0;
    qreal focusRadius = 0;
    FocusRingStyle focusRing;
    int confirmationMs = 0;

    [[nodiscard]] static const CopyValueStyle &standard();
};

struct ActionCardStyle
{
    QSize size;
    DynamicColor fill;
    qreal pressedFillAlpha = 0;
    DynamicColor stroke;
    qreal lineWidth = 0;
    qreal inset = 0;
    qreal radius = 0;
    int labelInsetX = 0;
    int labelInsetY = 0;
    int spacing = 0;
    SymbolIconStyle symbol;
    int symbolFrameHeight = 0;
    QFont titleFont;
    DynamicColor titleColor;
    QFont detailFont;
    DynamicColor detailColor;
    FocusRingStyle focusRing;

    [[nodiscard]] static const ActionCardStyle &standard();
};

struct OpenCoreHandoffStyle
{
    int spacing = 0;
    int headingGap = 0;
    QFont headingFont;
    QFont sentenceFont;
    QFont stepsFont;
    DynamicColor textColor;

    [[nodiscard]] static const OpenCoreHandoffStyle &standard();
};

struct DividerStyle
{
    DynamicColor color;
    int thickness = 0;

    [[nodiscard]] static const DividerStyle &standard();
};

struct RadioStyle
{
    MarkedChoiceStyle choice;
    qreal dotRatio = 0; // the selected dot's diameter as a share of the circle
    DynamicColor circleFill;
    DynamicColor circleBorder;
    DynamicColor selectedFill;
    DynamicColor dot;

    [[nodiscard]] static const RadioStyle &standard();
};

struct SegmentedControlStyle
{
    QFont font;
    int height = 0;
    int segmentPadding = 0;        // added to each measured title width
    int minimumSegmentPadding = 0; // kept around a title when the control is squeezed; the title shortens instead
    qreal radius = 0;
    qreal inset = 0;
    qreal selectionInset = 0; // the selected segment's fill sits this far inside the frame
    qreal separatorInset = 0; // hairlines between segments stop this far from the frame
    DynamicColor fill;
    DynamicColor border;
    DynamicColor selectedFill;
    DynamicColor selectedTitle;
    DynamicColor title;
    DynamicColor hoverFill;
    qreal disabledOpacity = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const SegmentedControlStyle &standard();
};

// The look shared by the text field and the pop-up menu picker.
struct FieldStyle
{
    QFont font;
    int height = 0;
    DynamicColor fill;
    DynamicColor text;
    DynamicColor placeholder;
    DynamicColor border;
    DynamicColor focusBorder;
    DynamicColor selection;
    DynamicColor selectedText;
    DynamicColor chevron;
    qreal radius = 0;
    qreal borderWidth = 0;
    qreal focusBorderWidth = 0;
    int horizontalPadding = 0;
    int chevronSize = 0;
    qreal chevronLineWidth = 0;
    // A disabled field is drawn at this opacity.
    qreal disabledOpacity = 1;

    [[nodiscard]] static const FieldStyle &standard();
};

struct SidebarStyle
{
    int minimumWidth = 0;
    int maximumWidth = 0;
    DynamicColor background;
    int padding = 0;
    int rowSpacing = 0;
    int rowHeight = 0;
    int rowHorizontalPadding = 0;
    int rowVerticalPadding = 0;
    int iconSpacing = 0;
    int minimumTrailing = 0;
    qreal selectionRadius = 0;
    QFont font;
    DynamicColor textColor;
    DynamicColor selectionFill;
    DynamicColor selectedTextColor;
    DynamicColor hoverFill;
    SymbolIconStyle symbol;
    DynamicColor selectedSymbolColor;
    FocusRingStyle focusRing;

    [[nodiscard]] static const SidebarStyle &standard();
};

struct ToolbarButtonStyle
{
    QSize size;
    qreal radius = 0;
    DynamicColor hoverFill;
    DynamicColor pressedFill;
    SymbolIconStyle symbol;
    qreal disabledOpacity = 0;
    FocusRingStyle focusRing;

    [[nodiscard]] static const ToolbarButtonStyle &standard();
};

struct ToolbarStyle
{
    DynamicColor background;
    int height = 0;
    int horizontalPadding = 0;
    int spacing = 0;

    [[nodiscard]] static const ToolbarStyle &standard();
};

// The main window's sizes and the widths at which its sidebar collapses and returns.
struct MainWindowStyle
{
    QSize initialContentSize;
    QSize minimumSize;
    int detailMinimumWidth = 0;
    int detailMinimumHeight = 0;
    int collapseBelow = 0;
    int expandAt = 0;
    int firstLaunchMargin = 0;
    QSize firstLaunchMaximum;
    QSize assumedScreen;
    DynamicColor divider;

    [[nodiscard]] static const MainWindowStyle &standard();
};

struct RootViewStyle
{
    int loadingSpacing = 0;
    int brandMarkSize = 0;
    int spinnerSize = 0;
    int inlineSpacing = 0;
    int padding = 0;
    int errorSpacing = 0;
    int errorGlyphSize = 0;
    int errorColumnWidth = 0;
    int bannerSpacing = 0;
    int bannerHorizontalPadding = 0;
    int bannerVerticalPadding = 0;
    int bannerGlyphSize = 0;
    int bannerTextSpacing = 0;
    int compactBarHorizontalPadding = 0;
    int compactBarVerticalPadding = 0;

    [[nodiscard]] static const RootViewStyle &standard();
};

struct SheetStyle
{
    int width = 0;
    int padding = 0;
    int spacing = 0;
    int groupSpacing = 0;
    int buttonSpacing = 0;

    [[nodiscard]] static const SheetStyle &standard();
};

struct SettingsStyle
{
    int paneWidth = 0;
    int contentSpacing = 0;
    int buttonSpacing = 0;
    int tabIconSize = 0;
    QFont tabFont;
    DynamicColor tabText;
    DynamicColor tabSelectedFill;
    DynamicColor toolbarFill;
    FocusRingStyle focusRing;

    [[nodiscard]] static const SettingsStyle &standard();
};

struct AboutStyle
{
    int width = 0;
    int padding = 0;
    int spacing = 0;
    int markSize = 0;
    int creditSpacing = 0; // space between credit lines
    QFont nameFont;
    QFont versionFont;
    QFont creditFont;

    [[nodiscard]] static const AboutStyle &standard();
};

} // namespace corbelan
