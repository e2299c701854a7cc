#pragma once

namespace corbelan {

enum class Tone { Positive, Caution, Critical, Neutral, Info };

} // namespace corbelan
