#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// How asking macOS for administrator rights ended.
struct InstallerUSBLaunch
{
    enum class Kind {
        Failed,   // `text` says why
        Started,  // the root script runs detached
        Declined, // the person cancelled the prompt
    };

    Kind kind = Kind::Failed;
    QString text;

    [[nodiscard]] static InstallerUSBLaunch failed(QString why) { return {Kind::Failed, std::move(why)}; }
    [[nodiscard]] static InstallerUSBLaunch started() { return {Kind::Started, {}}; }
    [[nodiscard]] static InstallerUSBLaunch declined() { return {Kind::Declined, {}}; }

    bool operator==(const InstallerUSBLaunch &) const = default;
};

// How one installer-USB run ended.
struct InstallerUSBResult
{
    enum class Kind {
        Created,               // `mountedAt`: the installer volume, when the log named it
        Refused,               // `text`: the script's failure code; nothing was erased
        Failed,                // `text`: a sentence for the person; erasing may have begun
        CouldNotStart,         // `text`: why the run never started
        AuthorizationDeclined, // the person cancelled the administrator prompt
        Stopped,               // on request, or because the app was gone
    };

    Kind kind = Kind::Failed;
    QString text;
    std::optional<QString> mountedAt;

    [[nodiscard]] static InstallerUSBResult created(std::optional<QString> mountedAt)
    {
        return {Kind::Created, {}, std::move(mountedAt)};
    }
    [[nodiscard]] static InstallerUSBResult refused(QString reason) { return {Kind::Refused, std::move(reason), {}}; }
    [[nodiscard]] static InstallerUSBResult failed(QString detail) { return {Kind::Failed, std::move(detail), {}}; }
    [[nodiscard]] static InstallerUSBResult couldNotStart(QString why)
    {
        return {Kind::CouldNotStart, std::move(why), {}};
    }
    [[nodiscard]] static InstallerUSBResult authorizationDeclined() { return {Kind::AuthorizationDeclined, {}, {}}; }
    [[nodiscard]] static InstallerUSBResult stopped() { return {Kind::Stopped, {}, {}}; }

    bool operator==(const InstallerUSBResult &) const = default;
};

} // namespace corbelan
