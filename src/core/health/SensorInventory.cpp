/*
 * Builds the availability values, of which the unavailable one alone carries a reason, and the
 * placeholder inventory that stands in before discovery.
 */
#include "health/SensorInventory.h"

namespace corbelan {

MetricAvailability MetricAvailability::unavailable(const QString &reason)
{
    return {State::Unavailable, reason};
}

MetricAvailability MetricAvailability::available()
{
    return {State::Available, {}};
}

MetricAvailability MetricAvailability::notPresent()
{
    return {State::NotPresent, {}};
}

const SensorInventory &SensorInventory::unknown()
{
    // Built once, on first use; the returned reference stays valid for the rest of the program.
    static const SensorInventory inventory = [] {
        const MetricAvailability notChecked = MetricAvailability::unavailable(QStringLiteral("Not checked yet"));
        return SensorInventory{notChecked, notChecked, notChecked, notChecked, notChecked, std::nullopt, std::nullopt};
    }();
    return inventory;
}

} // namespace corbelan
