#pragma once

#include "design/Theme.h"

class QFont;

namespace corbelan {

// The fonts and colours the Health screens' instruments share beyond the general design system.
// Each font is built once, on first use. The system font stands in for the rounded design, which
// this platform does not have.
namespace Instrument {

// The number in a dial.
[[nodiscard]] const QFont &value();
// Large figures on the Workbench and startup-items pages.
[[nodiscard]] const QFont &valueSmall();
// The unit beside a dial's number.
[[nodiscard]] const QFont &unit();
// Values in reading rows and tables.
[[nodiscard]] const QFont &reading();

// The unfilled part of dials, meters and bars.
inline constexpr DynamicColor track = Theme::Color::nsDynamic(0xD9E2EF, 0x26354F);
// The background of instrument panels.
inline constexpr DynamicColor panel = Theme::Color::nsDynamic(0xF7F9FD, 0x141F33);
// Caution values in dials, history lines, bars and meters; brighter than the caution tone in the
// light appearance, so a thin line still reads as orange.
inline constexpr DynamicColor caution = Theme::Color::nsDynamic(0xD07A00, 0xFFB648);

// The colour an instrument draws a value of `tone` in: critical its tone colour, caution the
// instrument caution colour, every other tone the accent.
[[nodiscard]] DynamicColor stroke(Tone tone);

} // namespace Instrument

} // namespace corbelan
