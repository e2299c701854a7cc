#include "foundation/Tone.h"

namespace corbelan {

const EnumTable<Tone> &toneTable()
{
    static const EnumTable<Tone> table{
        {Tone::Positive, "positive"}, {Tone::Caution, "caution"}, {Tone::Critical, "critical"},
        {Tone::Neutral, "neutral"},   {Tone::Info, "info"},
    };
    return table;
}

} // namespace corbelan
