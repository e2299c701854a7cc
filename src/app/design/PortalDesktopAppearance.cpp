#include "design/PortalDesktopAppearance.h"

#include "design/FixedDesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace corbelan {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// A missing portal must not hold up the first window for long.
constexpr int kReadTimeoutMs = 250;

// The portal's Read wraps the value in one variant more than ReadOne and the change signal do.
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

std::optional<bool> prefersDarkFromColorScheme(const QVariant &portalValue)
{
    const QVariant value = unwrapped(portalValue);
    if (value.userType() != QMetaType::UInt && value.userType() != QMetaType::Int)
        return std::nullopt;
    switch (value.toUInt()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

std::optional<bool> reducesMotionFromAnimations(const QVariant &portalValue)
{
    const QVariant value = unwrapped(portalValue);
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return !value.toBool();
}

PortalDesktopAppearance::PortalDesktopAppearance(QObject *parent)
    : DesktopAppearance(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_prefersDark = prefersDarkFromColorScheme(read(kAppearanceGroup, kColorSchemeKey));
    m_reducesMotion = reducesMotionFromAnimations(read(kInterfaceGroup, kAnimationsKey)).value_or(false);
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

QVariant PortalDesktopAppearance::read(const QString &group, const QString &key)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << group << key;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, kReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

void PortalDesktopAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == kAppearanceGroup && key == kColorSchemeKey) {
        const std::optional<bool> prefersDark = prefersDarkFromColorScheme(value.variant());
        if (prefersDark == m_prefersDark)
            return;
        m_prefersDark = prefersDark;
        emit changed();
    } else if (group == kInterfaceGroup && key == kAnimationsKey) {
        const bool reduces = reducesMotionFromAnimations(value.variant()).value_or(false);
        if (reduces == m_reducesMotion)
            return;
        m_reducesMotion = reduces;
        emit changed();
    }
}

std::unique_ptr<DesktopAppearance> makeDesktopAppearance()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return std::make_unique<PortalDesktopAppearance>();
#else
    // Other systems get their own source later; until then the palette decides.
    return std::make_unique<FixedDesktopAppearance>();
#endif
}

} // namespace corbelan
