#pragma once

#include "platform/PowerSources.h"

namespace corbelan {

// Reads the power-supply class of the sysfs tree: a battery of system scope is the internal
// battery, and it runs on battery power while it discharges.
class LinuxPowerSources final : public PowerSources
{
public:
    explicit LinuxPowerSources(QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] std::optional<QList<PowerSourceDescription>> sources() const override;

private:
    QString m_sysRoot;
};

} // namespace corbelan
