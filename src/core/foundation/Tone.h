#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// The five-level tone every status carries; the design system gives each a light and a dark
// colour. Raw texts equal the case names.
enum class Tone { Positive, Caution, Critical, Neutral, Info };

[[nodiscard]] const EnumTable<Tone> &toneTable();

} // namespace corbelan
