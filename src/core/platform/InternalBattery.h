#pragma once

#include <QVariantMap>

#include <optional>

namespace corbelan {

// The computer's own battery, in the two dictionaries macOS describes it with: the power-source
// service's description ("Type", "Current Capacity", "Max Capacity", "Is Charging",
// "Power Source State", "BatteryHealthCondition", "BatteryHealth") and the battery service's
// registry properties ("CycleCount", "DesignCapacity", "AppleRawMaxCapacity", "MaxCapacity",
// "Temperature" in hundredths of a degree, "IsCharging", "ExternalConnected", "DesignCycleCount9C").
// Numbers are qint64 values, flags booleans.
class InternalBattery
{
public:
    static constexpr const char *kIsChargingKey = "Is Charging";

    virtual ~InternalBattery() = default;

    // nullopt when no internal battery is among the power sources.
    [[nodiscard]] virtual std::optional<QVariantMap> powerSourceDescription() const = 0;
    // Empty when there is no battery service or it cannot be read.
    [[nodiscard]] virtual QVariantMap registryProperties() const = 0;
};

} // namespace corbelan
