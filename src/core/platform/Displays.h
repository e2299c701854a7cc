#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

// One display that is connected and online.
struct OnlineDisplay
{
    QString name;           // the connector, such as "eDP-1" or "HDMI-A-1"
    bool isBuiltIn = false; // the computer's own panel

    bool operator==(const OnlineDisplay &) const = default;
};

// The online displays of this computer.
class Displays
{
public:
    virtual ~Displays() = default;

    // The online displays in a stable order; nullopt when the system cannot list them.
    [[nodiscard]] virtual std::optional<QList<OnlineDisplay>> onlineDisplays() const = 0;
};

} // namespace corbelan
