#pragma once

#include "UpdateFramework.h"
#include "models/AppUpdating.h"

#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

// A repeating timer on the main thread; the updater's idle wait runs on one.
class RepeatingTimer
{
public:
    virtual ~RepeatingTimer() = default;
    // Calls `tick` every `interval` until stopped or destroyed.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void stop() = 0;
};

// Keeps the application up to date through an update framework, when this copy may update
// itself: no background check runs and no installed update relaunches the application while a
// long operation is busy. Without in-app updates a check opens the download page. Main thread
// only.
class AppUpdater final : public AppUpdating, public UpdaterDelegate
{
public:
    using BusyTest = std::function<bool()>;
    using TimerFactory = std::function<std::unique_ptr<RepeatingTimer>()>;
    using PageOpener = std::function<void(const QString &address)>;

    static constexpr const char *kProductionBundleID = "com.quenwick.Corbelan";
    static constexpr std::chrono::milliseconds kIdleWait{5000};
    static constexpr const char *kRefusalDomain = "com.quenwick.Tessary.updates";
    static constexpr int kBusyRefusalCode = 1;
    // Keys of the program's information that the update settings use.
    static constexpr const char *kBundleIdentifierKey = "CFBundleIdentifier";
    static constexpr const char *kPublicKeyKey = "UpdatePublicKey";
    static constexpr const char *kFeedURLKey = "UpdateFeedURL";
    static constexpr const char *kRequireSignedFeedKey = "UpdateRequireSignedFeed";
    static constexpr const char *kVerifyBeforeExtractionKey = "UpdateVerifyBeforeExtraction";

    // The maker's pages the updater uses; none when the build names no real web site.
    struct Pages
    {
        std::optional<QUrl> feed;
        std::optional<QUrl> download;
    };

    // `isBusy` must be set. Empty collaborators take the defaults: a QTimer, the desktop's page
    // opener and the pages of the build's web site.
    explicit AppUpdater(BusyTest isBusy, std::shared_ptr<UpdateFramework> framework, TimerFactory makeTimer = {},
                        PageOpener openPage = {}, std::optional<Pages> pages = std::nullopt);
    ~AppUpdater() override;

    // "/updates/appcast.xml" on the maker's web site; none without a real site.
    [[nodiscard]] static std::optional<QUrl> updateFeed();
    // Nothing when in-app updates may run for a copy with this information and these arguments,
    // else the first reason that applies. Without a feed the settings are incomplete.
    [[nodiscard]] static std::optional<QString> unavailableReason(const QVariantMap &information,
                                                                  const QStringList &arguments,
                                                                  const std::optional<QUrl> &feed = updateFeed());

    // Starts in-app updates for this copy (`information` and `arguments` describe it); with a
    // reason, or when the framework fails to start, the updater stays off.
    void start(const QVariantMap &information, const QStringList &arguments);
    // Keeps `action` until the busy test says false, asked every 5 s; replaces an earlier one.
    void installWhenIdle(std::function<void()> action);
    [[nodiscard]] bool isWaitingToInstall() const { return static_cast<bool>(m_pendingInstall); }

    // AppUpdating
    [[nodiscard]] bool isAvailable() const override { return m_controller != nullptr; }
    [[nodiscard]] std::optional<QString> unavailableReason() const override { return m_reason; }
    [[nodiscard]] QString updateHost() const override;
    // Without in-app updates, true only when there is a download page to open.
    [[nodiscard]] bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    [[nodiscard]] bool automaticallyChecks() const override;
    void setAutomaticallyChecks(bool automatically) override;

    // UpdaterDelegate
    [[nodiscard]] QUrl feedURL() const override { return m_pages.feed.value_or(QUrl()); }
    [[nodiscard]] std::optional<UpdateCheckRefusal> mayPerformUpdateCheck(CheckKind kind) const override;
    bool shouldPostponeRelaunch(std::function<void()> relaunch) override;
    bool willInstallOnQuit(std::function<void()> installNow) override;

private:
    void tick();

    BusyTest m_isBusy;
    std::shared_ptr<UpdateFramework> m_framework;
    TimerFactory m_makeTimer;
    PageOpener m_openPage;
    Pages m_pages;
    std::function<void()> m_pendingInstall;
    std::unique_ptr<RepeatingTimer> m_waitTimer;
    std::unique_ptr<UpdaterController> m_controller;
    std::optional<QString> m_reason;
};

} // namespace corbelan
