#pragma once

#include "foundation/Tone.h"

#include <QColor>

class QFont;

namespace corbelan {

// A colour with one value for the light and one for the dark appearance, each with its own
// alpha. Controls resolve it when they paint, so a switch of appearance is a repaint.
struct DynamicColor
{
    QRgb light = 0;
    QRgb dark = 0;
    qreal lightAlpha = 1.0;
    qreal darkAlpha = 1.0;

    [[nodiscard]] QColor resolved(bool isDark) const;
    [[nodiscard]] constexpr DynamicColor withAlpha(qreal alpha) const
    {
        return {light, dark, lightAlpha * alpha, darkAlpha * alpha};
    }
    [[nodiscard]] constexpr DynamicColor withAlphas(qreal forLight, qreal forDark) const
    {
        return {light, dark, forLight, forDark};
    }

    bool operator==(const DynamicColor &) const = default;
};

// The sRGB colour of a 24-bit 0xRRGGBB value with alpha 1; higher bits are ignored.
[[nodiscard]] QColor colorFromHex(quint32 value);

// The visual constants of every screen. Lengths are device-independent pixels.
namespace Theme {

namespace Space {
inline constexpr int xxs = 4;
inline constexpr int xs = 6;
inline constexpr int s = 8;
inline constexpr int m = 12;
inline constexpr int l = 16;
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
} // namespace Space

namespace Radius {
inline constexpr int control = 6;
inline constexpr int container = 14;
} // namespace Radius

// The widest a pane's content column grows.
inline constexpr int contentWidth = 760;

namespace Timing {
// The one duration of every expanding and collapsing block.
inline constexpr int motionMs = 160;
// How long a copy button keeps saying "Copied" after the last copy.
inline constexpr int copyConfirmationMs = 2000;
} // namespace Timing

// The type roles: the system font at a fixed size and weight, built once on first use.
namespace Font {
[[nodiscard]] const QFont &paneTitle();
[[nodiscard]] const QFont &verdict();
[[nodiscard]] const QFont &identity();
[[nodiscard]] const QFont &section();
[[nodiscard]] const QFont &rowTitle();
[[nodiscard]] const QFont &body();
[[nodiscard]] const QFont &bodyMedium();
[[nodiscard]] const QFont &supporting();
[[nodiscard]] const QFont &label();
[[nodiscard]] const QFont &eyebrow();
[[nodiscard]] const QFont &mono();
// The system font at any size and weight, for the few drawings that need their own.
[[nodiscard]] QFont system(int pixelSize, int weight);
} // namespace Font

namespace Color {

// The one way to make a colour that follows the appearance from two 0xRRGGBB values.
[[nodiscard]] constexpr DynamicColor nsDynamic(quint32 light, quint32 dark)
{
    return {QRgb(0xFF000000u | (light & 0xFFFFFFu)), QRgb(0xFF000000u | (dark & 0xFFFFFFu)), 1.0, 1.0};
}

inline constexpr DynamicColor text = nsDynamic(0x14243D, 0xEDF3FF);
inline constexpr DynamicColor secondaryText = nsDynamic(0x485A73, 0xB4C5DF);
inline constexpr DynamicColor canvas = nsDynamic(0xEAF0F8, 0x0D1422);
inline constexpr DynamicColor surface = nsDynamic(0xF4F7FC, 0x18243A);
// The sidebar pane: a shade off the canvas, so the two panes read as separate.
inline constexpr DynamicColor sidebar = nsDynamic(0xDEE6F1, 0x111A2B);
inline constexpr DynamicColor separator = nsDynamic(0xCCD7E7, 0x354862);
inline constexpr DynamicColor border = nsDynamic(0xCAD6E7, 0x354862);
// The fill of caution panels: a pale blue, whose border carries the caution colour.
inline constexpr DynamicColor warningSurface = nsDynamic(0xE8EFFA, 0x152640);
inline constexpr DynamicColor accent = nsDynamic(0x2460CC, 0x337BFA);
inline constexpr DynamicColor link = nsDynamic(0x1B56B9, 0x8AB8FF);

[[nodiscard]] DynamicColor nsTone(Tone tone);
[[nodiscard]] inline DynamicColor tone(Tone value)
{
    return nsTone(value);
}
// The tone colour at the fill alpha of each appearance (0.075 light, 0.15 dark).
[[nodiscard]] DynamicColor toneFill(Tone tone);
// The tone colour at the border alpha of each appearance (0.34 light, 0.42 dark).
[[nodiscard]] DynamicColor toneBorder(Tone tone);

} // namespace Color

} // namespace Theme

} // namespace corbelan
