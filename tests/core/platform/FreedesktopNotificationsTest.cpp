#include "platform/FreedesktopNotifications.h"

#include "core/platform/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace corbelan {
namespace {

struct NotifyCall
{
    QString application;
    quint32 replacesId = 0;
    QString summary;
    QString body;
};

// A stand-in notification service. It answers on a thread of its own and numbers the
// notifications it shows from 1.
class StandInNotifications final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Notify takes eight arguments, so the count check also keeps the indexing below in range.
        // Returning false leaves a message unhandled, and QtDBus then answers it with an error.
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8)
            return false;
        const QList<QVariant> arguments = message.arguments();
        quint32 id = 0;
        {
            const std::lock_guard lock(m_mutex);
            // Argument 2, the icon name, is left out of the record.
            m_calls.append({arguments.at(0).toString(), arguments.at(1).toUInt(), arguments.at(3).toString(),
                            arguments.at(4).toString()});
            // The number is the list size after appending, so the first call gets 1 and the third
            // gets 3, even if it replaces an earlier notification.
            id = static_cast<quint32>(m_calls.size());
        }
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }

    // Hands out a copy made under the lock, because the caller is on another thread than the one
    // that appends.
    QList<NotifyCall> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    QList<NotifyCall> m_calls;
};

void waitForReplies(const FreedesktopNotifications &notifications)
{
    // WaitForMoreEvents sleeps until something arrives instead of spinning through the loop.
    while (notifications.pendingReplies() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(FreedesktopNotificationsTest, ANotificationOfTheSameKindReplacesTheOneBefore)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-in-notifications"));
    QThread serviceThread;
    StandInNotifications standIn;
    // Moved by the thread the object still belongs to, and before registration lets calls reach
    // it.
    standIn.moveToThread(&serviceThread);
    serviceThread.start();
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &standIn));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    {
        FreedesktopNotifications notifications(bus.address());
        notifications.post(QStringLiteral("tessary-health-temperature"), QStringLiteral("Hot"),
                           QStringLiteral("CPU at 96 °C"));
        // Each post waits for its reply, so the number the service gave is known before the next
        // post of that kind.
        waitForReplies(notifications);
        notifications.post(QStringLiteral("tessary-health-memory"), QStringLiteral("Memory"), QStringLiteral("Low"));
        waitForReplies(notifications);
        notifications.post(QStringLiteral("tessary-health-temperature"), QStringLiteral("Still hot"),
                           QStringLiteral("CPU at 98 °C"));
        waitForReplies(notifications);
    }

    const QList<NotifyCall> calls = standIn.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].application, "Tessary");
    EXPECT_EQ(calls[0].summary, "Hot");
    EXPECT_EQ(calls[0].body, "CPU at 96 °C");
    EXPECT_EQ(calls[0].replacesId, 0U);
    EXPECT_EQ(calls[1].replacesId, 0U) << "another kind is a notification of its own";
    EXPECT_EQ(calls[2].replacesId, 1U) << "the service's number of the earlier temperature notification";
    EXPECT_EQ(calls[2].summary, "Still hot");

    // The object is unregistered before its thread stops, and wait() is needed because a QThread
    // must not be destroyed while still running.
    service.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-notifications"));
    serviceThread.quit();
    serviceThread.wait();
}

TEST(FreedesktopNotificationsTest, WithoutAServiceOrABusNothingFails)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FreedesktopNotifications noService(bus.address());
    noService.post(QStringLiteral("tessary-health-storage"), QStringLiteral("Full"), QStringLiteral("Disk"));
    waitForReplies(noService);

    FreedesktopNotifications noBus(QStringLiteral("unix:path=/nonexistent/bus"));
    noBus.post(QStringLiteral("tessary-health-storage"), QStringLiteral("Full"), QStringLiteral("Disk"));
    // Without a connection there is no reply to wait for, so the count is zero with no events
    // handled.
    EXPECT_EQ(noBus.pendingReplies(), 0);
}

} // namespace
} // namespace corbelan
