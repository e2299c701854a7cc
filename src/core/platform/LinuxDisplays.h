#pragma once

#include "platform/Displays.h"

namespace corbelan {

// Reads the display connectors of the sysfs DRM class: a connector whose status is
// "connected" is online, and embedded-panel connectors (eDP, LVDS, DSI) are built in. A system
// without any DRM device (a headless server) has no displays.
class LinuxDisplays final : public Displays
{
public:
    explicit LinuxDisplays(QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] std::optional<QList<OnlineDisplay>> onlineDisplays() const override;

private:
    QString m_sysRoot;
};

} // namespace corbelan
