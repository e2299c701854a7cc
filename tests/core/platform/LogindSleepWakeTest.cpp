/*
 * Checks that LogindSleepWake reports PrepareForSleep as sleep or wake, and only when it comes
 * from the owner of logind's name. A private bus carries two senders, one of which owns that name.
 * The handlers run from the Qt event loop, so the test has to process events until the reports
 * arrive.
 */
#include "platform/LogindSleepWake.h"

#include "core/platform/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace corbelan {
namespace {

void sendPrepareForSleep(QDBusConnection &from, bool sleeping)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    from.send(signal);
    // A round trip through the bus: the signal has been routed before the answer comes back.
    (void)from.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
}

TEST(LogindSleepWakeTest, ReportsSleepAndWakeFromLogindOnly)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-in-logind-sleep"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("other-program"));

    // Declared outside the block because the handlers hold a reference to it. The watcher goes
    // away at the end of the block, before the connections are closed.
    QStringList seen;
    {
        LogindSleepWake watcher(bus.address());
        ASSERT_TRUE(watcher.isListening());
        watcher.setHandlers([&] { seen << QStringLiteral("sleep"); }, [&] { seen << QStringLiteral("wake"); });

        // Sent first, from a connection without logind's name. If it were accepted, the list would
        // begin with two sleeps and the comparison would fail.
        sendPrepareForSleep(other, true);
        sendPrepareForSleep(logind, true);
        while (seen.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        sendPrepareForSleep(logind, false);
        while (seen.size() < 2)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));

    QDBusConnection::disconnectFromBus(QStringLiteral("other-program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-logind-sleep"));
}

TEST(LogindSleepWakeTest, WithoutABusNothingListens)
{
    LogindSleepWake watcher(QStringLiteral("unix:path=/nonexistent/bus"));
    EXPECT_FALSE(watcher.isListening());
}

} // namespace
} // namespace corbelan
