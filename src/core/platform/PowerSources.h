#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

// What one power source says about itself. A source whose description cannot be read has
// neither field.
struct PowerSourceDescription
{
    static constexpr const char *kInternalBattery = "InternalBattery";
    static constexpr const char *kBatteryPower = "Battery Power";
    static constexpr const char *kACPower = "AC Power";

    // kInternalBattery for the computer's own battery; other sources keep the system's name.
    std::optional<QString> type;
    // kBatteryPower while the computer runs on the battery, kACPower while it runs on mains
    // power; any other text when the system reports something else.
    std::optional<QString> state;

    bool operator==(const PowerSourceDescription &) const = default;
};

// The power sources of this computer.
class PowerSources
{
public:
    virtual ~PowerSources() = default;

    // The sources in a stable order; nullopt when the system gives no power-source list.
    [[nodiscard]] virtual std::optional<QList<PowerSourceDescription>> sources() const = 0;
};

} // namespace corbelan
