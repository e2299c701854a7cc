#pragma once

#include "foundation/EnumTable.h"

namespace corbelan {

// The five status levels every verdict, finding and chip is shown in. The raw strings are the
// engine's and the JSON values.
enum class Tone { Positive, Caution, Critical, Neutral, Info };

[[nodiscard]] inline const EnumTable<Tone> &toneTable()
{
    static const EnumTable<Tone> table{
        {Tone::Positive, "positive"},
        {Tone::Caution, "caution"},
        {Tone::Critical, "critical"},
        {Tone::Neutral, "neutral"},
        {Tone::Info, "info"},
    };
    return table;
}

} // namespace corbelan
