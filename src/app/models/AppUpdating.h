#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// What the menu and the settings window ask of the in-app updater. Main thread only.
class AppUpdating
{
public:
    virtual ~AppUpdating() = default;

    // True when in-app updates run for this copy.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Why in-app updates are off; nothing when they run or no reason is known.
    [[nodiscard]] virtual std::optional<QString> unavailableReason() const = 0;
    // The host the updater asks for updates.
    [[nodiscard]] virtual QString updateHost() const = 0;
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for; without in-app updates, opens the download page.
    virtual void checkForUpdates() = 0;
    [[nodiscard]] virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool automatically) = 0;
};

} // namespace corbelan
