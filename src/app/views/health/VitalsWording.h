#pragma once

#include "foundation/Tone.h"
#include "health/ThermalProfile.h"

#include <QString>

#include <optional>

namespace corbelan {

// The number wording the vitals panels show: numbers only, the panels add the units. The Health
// screens' one wording lives beside the health model; the panels take it through this
// interface, so they do not depend on the model's files.
class VitalsWording
{
public:
    virtual ~VitalsWording() = default;

    // A fraction as a whole percentage without the sign; empty for no value.
    [[nodiscard]] virtual QString percent(std::optional<double> fraction) const = 0;
    // Whole degrees without the unit; empty for no value.
    [[nodiscard]] virtual QString celsius(std::optional<double> degrees) const = 0;
    // A fan speed, rounded, with the locale's grouping.
    [[nodiscard]] virtual QString rpm(double speed) const = 0;
    // A memory size in binary multiples.
    [[nodiscard]] virtual QString bytes(quint64 count) const = 0;
    // Caution for a hot Intel processor, info otherwise.
    [[nodiscard]] virtual Tone temperatureTone(std::optional<double> degrees,
                                               const std::optional<ThermalProfile> &profile) const = 0;
};

} // namespace corbelan
