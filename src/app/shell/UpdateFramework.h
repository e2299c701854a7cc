#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

// Why the updater's delegate refused an update check.
struct UpdateCheckRefusal
{
    QString domain;
    int code = 0;
    QString description;

    bool operator==(const UpdateCheckRefusal &) const = default;
};

// What the update framework asks its delegate before it acts. Main thread only.
class UpdaterDelegate
{
public:
    enum class CheckKind { UserInitiated, Background };

    virtual ~UpdaterDelegate() = default;

    // The address of the signed update feed.
    [[nodiscard]] virtual QUrl feedURL() const = 0;
    // Nothing when the check may run, else why not.
    [[nodiscard]] virtual std::optional<UpdateCheckRefusal> mayPerformUpdateCheck(CheckKind kind) const = 0;
    // An update was installed; true postpones the relaunch, and `relaunch` then completes it.
    virtual bool shouldPostponeRelaunch(std::function<void()> relaunch) = 0;
    // An update will be installed when the application quits; true takes over that installation
    // through `installNow`.
    virtual bool willInstallOnQuit(std::function<void()> installNow) = 0;
};

// The framework's standard updater controller: made without starting, then started once.
class UpdaterController
{
public:
    virtual ~UpdaterController() = default;

    // Starts the updater; nothing on success, else the reason it could not start.
    [[nodiscard]] virtual std::optional<QString> startUpdater() = 0;
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for; the framework presents it.
    virtual void checkForUpdates() = 0;
    [[nodiscard]] virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool automatically) = 0;
};

// An application software-update framework: checks a signed feed, downloads and installs updates.
class UpdateFramework
{
public:
    virtual ~UpdateFramework() = default;

    // A controller that asks `delegate` (which must outlive it) before it acts; not started.
    [[nodiscard]] virtual std::unique_ptr<UpdaterController> makeController(UpdaterDelegate &delegate) = 0;
};

// This system has no update framework: every controller fails to start and says so.
class UnavailableUpdateFramework final : public UpdateFramework
{
public:
    [[nodiscard]] std::unique_ptr<UpdaterController> makeController(UpdaterDelegate &delegate) override;
};

} // namespace corbelan
