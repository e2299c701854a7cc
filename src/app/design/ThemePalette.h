#pragma once

#include "design/Theme.h"

#include <QPalette>

class QWidget;

namespace corbelan {

// `base` with the theme's colours for the current appearance: `fill` as the window colour, the
// theme's text, surface and accent for the rest. For the toolkit's own widgets (menus, menu bars,
// text fields) that draw from a palette.
[[nodiscard]] QPalette themedPalette(QPalette base, const DynamicColor &fill);

// Gives `widget` the themed palette now and again after every switch of appearance.
void followThemePalette(QWidget *widget, const DynamicColor &fill);

} // namespace corbelan
