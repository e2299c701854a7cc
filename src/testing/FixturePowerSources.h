/*
 * Stubs the power source query with one public optional; until it is set the answer is nullopt.
 */
#pragma once

#include "platform/PowerSources.h"

namespace corbelan {

// Answers with `sourceList`.
class FixturePowerSources final : public PowerSources
{
public:
    [[nodiscard]] std::optional<QList<PowerSourceDescription>> sources() const override;

    std::optional<QList<PowerSourceDescription>> sourceList;
};

} // namespace corbelan
