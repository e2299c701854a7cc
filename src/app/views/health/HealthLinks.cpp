/*
 * Opens settings panes, Activity Monitor and the patcher's app through a small set of host
 * functions, and turns each failure into a sentence for the user. The desktop is reached only
 * through `m_host`, which system() fills for the running computer. The macOS version in it decides
 * whether the settings and Activity Monitor openers try at all, and which settings address they
 * use.
 */
#include "views/health/HealthLinks.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QOperatingSystemVersion>

namespace corbelan {

namespace {

// System Settings was rebuilt in macOS 13 and its panes got new addresses.
constexpr int kNewSettingsMajor = 13;

const QString kActivityMonitor = QStringLiteral("/System/Applications/Utilities/Activity Monitor.app");
const QString kOlderActivityMonitor = QStringLiteral("/Applications/Utilities/Activity Monitor.app");
const QString kPatcherInLibrary = QStringLiteral("/Library/Application Support/Dortania/OpenCore-Patcher.app");
const QString kPatcherInApplications = QStringLiteral("/Applications/OpenCore-Patcher.app");

} // namespace

// The openers call `open` and `exists` without testing them, and calling an empty std::function
// throws, so a host must supply both.
HealthLinks::HealthLinks(Host host)
    : m_host(std::move(host))
{
}

HealthLinks HealthLinks::system()
{
    Host host;
    host.open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    host.exists = [](const QString &path) { return QFileInfo::exists(path); };
    const QOperatingSystemVersion running = QOperatingSystemVersion::current();
    // Other systems have major versions too, and one of those must not be taken for a macOS
    // version.
    if (running.type() == QOperatingSystemVersion::MacOS)
        host.macOSMajor = running.majorVersion();
    return HealthLinks(std::move(host));
}

LinkOutcome HealthLinks::openSettings(const QString &current, const QString &earlier, const QString &pane) const
{
    if (!m_host.macOSMajor)
        return {QStringLiteral("The %1 settings are part of macOS and can’t be opened on this system.").arg(pane)};
    // From version 13 the current address is used, and a refusal by the desktop is final. The
    // earlier address is tried there only if the current one doesn't parse.
    if (*m_host.macOSMajor >= kNewSettingsMajor) {
        const QUrl url(current, QUrl::StrictMode);
        if (url.isValid())
            return m_host.open(url) ? LinkOutcome{}
                                    : LinkOutcome{QStringLiteral("macOS couldn’t open the %1 settings.").arg(pane)};
    }
    const QUrl url(earlier, QUrl::StrictMode);
    if (!url.isValid() || !m_host.open(url))
        return {QStringLiteral("macOS couldn’t open the %1 settings.").arg(pane)};
    return {};
}

LinkOutcome HealthLinks::openLoginItemsSettings() const
{
    return openSettings(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"),
                        QStringLiteral("x-apple.systempreferences:com.apple.preferences.users"),
                        QStringLiteral("Login Items"));
}

LinkOutcome HealthLinks::openBatterySettings() const
{
    return openSettings(QStringLiteral("x-apple.systempreferences:com.apple.Battery-Settings.extension"),
                        QStringLiteral("x-apple.systempreferences:com.apple.preference.battery"),
                        QStringLiteral("Battery"));
}

LinkOutcome HealthLinks::openActivityMonitor() const
{
    if (!m_host.macOSMajor)
        return {QStringLiteral("Activity Monitor is part of macOS and isn’t available on this system.")};
    // The older path is not checked: if the app is in neither place, the failed open produces the
    // message.
    const QString path = m_host.exists(kActivityMonitor) ? kActivityMonitor : kOlderActivityMonitor;
    if (!m_host.open(QUrl::fromLocalFile(path)))
        return {QStringLiteral("macOS couldn’t open Activity Monitor.")};
    return {};
}

std::optional<QUrl> HealthLinks::openCorePatcherApp() const
{
    // The order decides which copy is returned when both exist.
    for (const QString &path : {kPatcherInLibrary, kPatcherInApplications}) {
        if (m_host.exists(path))
            return QUrl::fromLocalFile(path);
    }
    return std::nullopt;
}

LinkOutcome HealthLinks::openPatcherApp(const QUrl &app) const
{
    if (!m_host.open(app))
        return {QStringLiteral("OpenCore Legacy Patcher couldn’t be opened.")};
    return {};
}

} // namespace corbelan
