#include "platform/LogindSleepWake.h"

#include <QDBusConnection>
#include <QUuid>

namespace corbelan {

LogindSleepWake::LogindSleepWake(QString busAddress)
    : m_connectionName(QStringLiteral("tessary-sleep-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QDBusConnection bus = busAddress.isEmpty()
                              ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_connectionName)
                              : QDBusConnection::connectToBus(busAddress, m_connectionName);
    if (!bus.isConnected())
        return;
    // Only from the owner of logind's name: any other program on the bus could send the signal.
    m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(prepareForSleep(bool)));
}

LogindSleepWake::~LogindSleepWake()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void LogindSleepWake::setHandlers(std::function<void()> willSleep, std::function<void()> didWake)
{
    m_willSleep = std::move(willSleep);
    m_didWake = std::move(didWake);
}

void LogindSleepWake::prepareForSleep(bool sleeping)
{
    const std::function<void()> &handler = sleeping ? m_willSleep : m_didWake;
    if (handler)
        handler();
}

} // namespace corbelan
