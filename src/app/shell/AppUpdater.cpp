/*
 * Decides whether this copy may update itself and, if so, runs a framework's updater for it.
 * start() tests the copy's information and arguments; m_controller is set once they pass and the
 * updater has started, and while it is null a check opens the download page instead. The framework
 * calls back through the delegate methods, which ask the busy test: a relaunch that comes at a
 * busy time is parked in m_pendingInstall, and tick() runs it on the first idle poll.
 */
#include "AppUpdater.h"

#include "design/ExternalLink.h"
#include "models/AppBrand.h"

#include <QByteArray>
#include <QTimer>
#include <QtGlobal>

namespace corbelan {
namespace {

constexpr qsizetype kPublicKeyBytes = 32;

class MainThreadTimer final : public RepeatingTimer
{
public:
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        // Without this, a second start() would leave the earlier tick connected, and each timeout
        // would run both.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isTrue(const QVariant &value)
{
    // QVariant::toBool() also converts text and numbers, so the type is tested first: the text
    // "true" does not count.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool hasSigningKey(const QVariant &value)
{
    if (!isText(value))
        return false;
    // Strict decoding fails on a stray character instead of skipping it. A 32-byte key takes 44
    // Base64 characters: 11 groups of 3 bytes make 33, less one for the closing "=".
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == kPublicKeyBytes;
}

bool isTestRun(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // The first flag matches as a prefix, so longer variants of it count too; the other two
        // must match exactly.
        if (argument.startsWith(QLatin1String("--ui-testing")) || argument == QLatin1String("--release-self-test")
            || argument == QLatin1String("--runtime-check"))
            return true;
    }
    return false;
}

} // namespace

// A given `pages` replaces both defaults together: an empty feed inside it stays empty and is not
// filled from AppBrand.
AppUpdater::AppUpdater(BusyTest isBusy, std::shared_ptr<UpdateFramework> framework, TimerFactory makeTimer,
                       PageOpener openPage, std::optional<Pages> pages)
    : m_isBusy(std::move(isBusy))
    , m_framework(std::move(framework))
    , m_makeTimer(makeTimer ? std::move(makeTimer) : [] { return std::make_unique<MainThreadTimer>(); })
    , m_openPage(openPage ? std::move(openPage) : PageOpener(&ExternalLink::open))
    , m_pages(pages ? std::move(*pages) : Pages{updateFeed(), AppBrand::newerVersion()})
{
    Q_ASSERT(m_isBusy);
}

AppUpdater::~AppUpdater()
{
    // The controller asks this object as its delegate: it goes first.
    m_controller.reset();
}

std::optional<QUrl> AppUpdater::updateFeed()
{
    std::optional<QUrl> feed = AppBrand::newerVersion();
    if (feed)
        feed->setPath(QStringLiteral("/updates/appcast.xml"));
    return feed;
}

std::optional<QString> AppUpdater::unavailableReason(const QVariantMap &information, const QStringList &arguments,
                                                     const std::optional<QUrl> &feed)
{
    // A missing key gives an invalid QVariant, which fails isText() and isTrue(), so an absent
    // setting refuses just as a wrong one does.
    const QVariant identifier = information.value(QLatin1String(kBundleIdentifierKey));
    if (!isText(identifier) || identifier.toString() != QLatin1String(kProductionBundleID))
        return QStringLiteral("This copy of Tessary isn’t the released app.");
    if (isTestRun(arguments))
        return QStringLiteral("Updates are off while testing.");
    if (!hasSigningKey(information.value(QLatin1String(kPublicKeyKey))))
        return QStringLiteral("This copy has no update signing key.");
    const QVariant feedSetting = information.value(QLatin1String(kFeedURLKey));
    if (!feed || !isText(feedSetting) || feedSetting.toString() != feed->toString()
        || !isTrue(information.value(QLatin1String(kRequireSignedFeedKey)))
        || !isTrue(information.value(QLatin1String(kVerifyBeforeExtractionKey))))
        return QStringLiteral("This copy’s update settings are incomplete.");
    return std::nullopt;
}

void AppUpdater::start(const QVariantMap &information, const QStringList &arguments)
{
    m_reason = unavailableReason(information, arguments, m_pages.feed);
    if (m_reason)
        return;
    // Held locally until it has started: on failure it is destroyed on return, m_controller stays
    // null and m_reason stays empty.
    std::unique_ptr<UpdaterController> controller = m_framework->makeController(*this);
    if (const std::optional<QString> failure = controller->startUpdater()) {
        qWarning("Tessary updates are off: %s", qUtf8Printable(*failure));
        return;
    }
    m_controller = std::move(controller);
}

QString AppUpdater::updateHost() const
{
    return m_pages.feed ? m_pages.feed->host() : QString();
}

bool AppUpdater::canCheckForUpdates() const
{
    if (!m_controller)
        return m_pages.download.has_value();
    return m_controller->canCheckForUpdates();
}

void AppUpdater::checkForUpdates()
{
    if (!m_controller) {
        if (m_pages.download)
            m_openPage(m_pages.download->toString());
        return;
    }
    m_controller->checkForUpdates();
}

bool AppUpdater::automaticallyChecks() const
{
    return m_controller && m_controller->automaticallyChecksForUpdates();
}

void AppUpdater::setAutomaticallyChecks(bool automatically)
{
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(automatically);
}

std::optional<UpdateCheckRefusal> AppUpdater::mayPerformUpdateCheck(CheckKind kind) const
{
    // A check of any other kind goes ahead even while busy.
    if (kind == CheckKind::Background && m_isBusy())
        return UpdateCheckRefusal{QString::fromLatin1(kRefusalDomain), kBusyRefusalCode,
                                  QStringLiteral("Tessary is busy with a USB, download or recovery kit.")};
    return std::nullopt;
}

bool AppUpdater::shouldPostponeRelaunch(std::function<void()> relaunch)
{
    // When idle, `relaunch` is dropped uncalled and false is returned; when busy, it is kept for
    // tick().
    if (!m_isBusy())
        return false;
    installWhenIdle(std::move(relaunch));
    return true;
}

bool AppUpdater::willInstallOnQuit(std::function<void()>)
{
    return false;
}

void AppUpdater::installWhenIdle(std::function<void()> action)
{
    m_pendingInstall = std::move(action);
    if (m_waitTimer)
        m_waitTimer->stop();
    m_waitTimer = m_makeTimer();
    // The first busy test comes one full interval from now, even if the application is already
    // idle.
    m_waitTimer->start(kIdleWait, [this] { tick(); });
}

void AppUpdater::tick()
{
    if (m_isBusy())
        return;
    m_waitTimer->stop();
    // The timer is running this tick: it is destroyed later, not from inside its own call.
    std::unique_ptr<RepeatingTimer> finished = std::move(m_waitTimer);
    // Emptied before the call, so the action may itself call installWhenIdle() without its new
    // request being wiped afterwards.
    std::function<void()> action = std::exchange(m_pendingInstall, {});
    if (action)
        action();
    QTimer::singleShot(0, [timer = std::shared_ptr<RepeatingTimer>(std::move(finished))] {});
}

} // namespace corbelan
