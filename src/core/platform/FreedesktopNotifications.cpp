#include "platform/FreedesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QUuid>
#include <QVariantMap>

namespace corbelan {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kApplication = QStringLiteral("Tessary");
// Let the service decide how long a notification stays.
constexpr qint32 kServerDefaultTimeout = -1;

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QString busAddress)
    : m_connectionName(QStringLiteral("tessary-notifications-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_context(std::make_unique<QObject>())
{
    if (busAddress.isEmpty())
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    else
        QDBusConnection::connectToBus(busAddress, m_connectionName);
}

FreedesktopNotifications::~FreedesktopNotifications()
{
    m_context.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FreedesktopNotifications::post(const QString &identifier, const QString &title, const QString &body)
{
    QDBusConnection bus(m_connectionName);
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tessary")}};
    call << kApplication << m_shown.value(identifier, 0) << QString() << title << body << QStringList() << hints
         << kServerDefaultTimeout;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), m_context.get());
    ++m_pending;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context.get(), [this, identifier, watcher] {
        watcher->deleteLater();
        --m_pending;
        const QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isValid())
            m_shown.insert(identifier, reply.value());
    });
}

} // namespace corbelan
