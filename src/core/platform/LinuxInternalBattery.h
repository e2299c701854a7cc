#pragma once

#include "platform/InternalBattery.h"

#include <QString>

namespace corbelan {

// Reads the first battery of system scope under /sys/class/power_supply: capacity (percent of the
// full charge) as the current capacity out of 100, status for charging, a mains supply online or
// a charging or full status for external power; cycle_count, energy_full and energy_full_design
// (or charge_full and charge_full_design), and temp (tenths of a degree) for the registry. Linux
// gives no health condition in macOS's words, so none is given.
class LinuxInternalBattery final : public InternalBattery
{
public:
    explicit LinuxInternalBattery(QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] std::optional<QVariantMap> powerSourceDescription() const override;
    [[nodiscard]] QVariantMap registryProperties() const override;

private:
    [[nodiscard]] QString batteryFolder() const;
    [[nodiscard]] bool onExternalPower(const QString &status) const;

    QString m_sysRoot;
};

} // namespace corbelan
