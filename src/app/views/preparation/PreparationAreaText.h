#pragma once

#include "models/PreparationArea.h"

#include <QString>

namespace corbelan {

// What the area rail and the previous and next buttons show for an area.
[[nodiscard]] QString preparationAreaTitle(PreparationArea area);
// The symbol name of the area's rail glyph.
[[nodiscard]] QString preparationAreaSymbol(PreparationArea area);

} // namespace corbelan
