#pragma once

#include "platform/GraphicsAccelerators.h"

#include <QString>

namespace corbelan {

// Reads the DRM cards of the sysfs tree: busy share from the device's gpu_busy_percent, and
// temperature (temp1_input) and power (power1_average, else power1_input) from its hwmon folder.
class LinuxGraphicsAccelerators final : public GraphicsAccelerators
{
public:
    explicit LinuxGraphicsAccelerators(QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] QList<AcceleratorStatistics> statistics() const override;

private:
    QString m_sysRoot;
};

} // namespace corbelan
