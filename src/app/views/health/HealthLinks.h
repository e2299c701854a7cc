#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace corbelan {

// What an opener achieved: nothing to say when the target opened, else a sentence for the user
// that names what could not be opened.
struct LinkOutcome
{
    std::optional<QString> problem;

    [[nodiscard]] bool opened() const { return !problem; }
    bool operator==(const LinkOutcome &) const = default;
};

// The openers that take the user to a System Settings pane, Activity Monitor or the patcher's
// app. These exist only on macOS; elsewhere each opener says so instead of failing silently.
// Main thread.
class HealthLinks final
{
public:
    // What the openers need of the system.
    struct Host
    {
        // Hands a URL to the desktop; false when it could not be opened.
        std::function<bool(const QUrl &)> open;
        // Whether a file or folder exists at the path.
        std::function<bool(const QString &)> exists;
        // The running macOS's major version; none on any other system.
        std::optional<int> macOSMajor;
    };

    explicit HealthLinks(Host host);
    // The openers of the running system.
    [[nodiscard]] static HealthLinks system();

    // The running macOS's major version; none on any other system.
    [[nodiscard]] std::optional<int> macOSMajor() const { return m_host.macOSMajor; }

    [[nodiscard]] LinkOutcome openLoginItemsSettings() const;
    [[nodiscard]] LinkOutcome openBatterySettings() const;
    [[nodiscard]] LinkOutcome openActivityMonitor() const;
    // The patcher's app, the copy in the Library folder first; none when neither is there.
    [[nodiscard]] std::optional<QUrl> openCorePatcherApp() const;
    // Opens a URL found by openCorePatcherApp().
    [[nodiscard]] LinkOutcome openPatcherApp(const QUrl &app) const;

private:
    [[nodiscard]] LinkOutcome openSettings(const QString &current, const QString &earlier, const QString &pane) const;

    Host m_host;
};

} // namespace corbelan
