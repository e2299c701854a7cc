/*
 * Checks how the processes that keep a computer awake are read and turned into a sorted list of
 * blockers. Raw entries reach the parser as property maps grouped by process id, either built by
 * hand or read over D-Bus by the logind reader. For the second way a test starts its own message
 * bus, puts a fake login manager on it and lets the reader call that, so the result doesn't depend
 * on the host's inhibitors. Throughout, an absent result means the list couldn't be read, and an
 * empty one means nothing blocks sleep.
 */
#include "health/SleepAssertions.h"
#include "platform/LogindPowerAssertions.h"
#include "testing/FixtureVitalsPlatform.h"

#include "core/TestPrinters.h"
#include "core/WaitDeadline.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// One logind inhibitor as ListInhibitors gives it: what, who, why, mode, uid, pid.
struct InhibitorEntry
{
    QString what;
    QString who;
    QString why;
    QString mode;
    quint32 uid = 0;
    quint32 pid = 0;
};

// The order and types written here form the D-Bus signature (ssssuu) of one entry in
// ListInhibitors' reply. Changing a field's type or place changes the signature the reader
// receives.
QDBusArgument &operator<<(QDBusArgument &argument, const InhibitorEntry &entry)
{
    argument.beginStructure();
    argument << entry.what << entry.who << entry.why << entry.mode << entry.uid << entry.pid;
    argument.endStructure();
    return argument;
}

// Has to mirror the writing operator field by field; registering the type with QtDBus needs both
// directions.
const QDBusArgument &operator>>(const QDBusArgument &argument, InhibitorEntry &entry)
{
    argument.beginStructure();
    argument >> entry.what >> entry.who >> entry.why >> entry.mode >> entry.uid >> entry.pid;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specializes a template of the global namespace, so it can't stand inside corbelan or
// the unnamed namespace. That is why the struct is declared before corbelan opens.
Q_DECLARE_METATYPE(InhibitorEntry)

namespace corbelan {
namespace {

using Kind = SleepBlocker::Kind;

// An omitted name or process leaves its key out of the map, so the parser meets a missing key and
// not an empty string.
QVariantMap assertion(const QString &type, std::optional<QString> name = std::nullopt,
                      std::optional<QString> process = std::nullopt)
{
    QVariantMap map{{QStringLiteral("AssertType"), type}};
    if (name)
        map.insert(QStringLiteral("AssertName"), *name);
    if (process)
        map.insert(QStringLiteral("Process Name"), *process);
    return map;
}

const QString kSystem = QStringLiteral("PreventUserIdleSystemSleep");
const QString kDisplay = QStringLiteral("PreventUserIdleDisplaySleep");

TEST(SleepAssertionsTest, CleansReasons)
{
    // Longer than the 80 characters a reason may keep, to show the cut.
    const QString hundred(100, QLatin1Char('r'));
    // A reason that holds a web address or a deeper absolute path is dropped whole, not trimmed to
    // its harmless part. "/tmp/a/b" counts as such a path, while the single-level "/tmp" and the
    // relative "a/b/c" don't.
    const struct
    {
        std::optional<QString> text;
        QString reason;
    } cases[] = {
        {std::nullopt, QString()},
        {QStringLiteral("Playing audio"), QStringLiteral("Playing audio")},
        {QStringLiteral("  Playing audio\n"), QStringLiteral("Playing audio")},
        {QStringLiteral("Fetching https://example.com/feed"), QString()},
        {QStringLiteral("Indexing /Users/ann/Documents"), QString()},
        {QStringLiteral("Copying /tmp/a/b"), QString()},
        {QStringLiteral("/var/db/x"), QString()},
        {QStringLiteral("a/b/c"), QStringLiteral("a/b/c")},
        {QStringLiteral("Cleaning /tmp"), QStringLiteral("Cleaning /tmp")},
        {hundred, hundred.left(80)},
        {QStringLiteral(" \n\t "), QString()},
    };
    for (const auto &row : cases)
        EXPECT_EQ(SleepAssertions::reason(row.text), row.reason)
            << row.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SleepAssertionsTest, SelectsCleansAndSortsBlockers)
{
    QHash<qint32, QList<QVariantMap>> byProcess;
    // The second and third entries become equal once the reason is trimmed, so they give one
    // blocker. The display entry has the same reason but another kind and stays separate.
    byProcess.insert(77, {assertion(kDisplay, QStringLiteral("Playing video"), QStringLiteral("Safari")),
                          assertion(kSystem, QStringLiteral("Playing video"), QStringLiteral("Safari")),
                          assertion(kSystem, QStringLiteral(" Playing video "), QStringLiteral("Safari")),
                          assertion(kSystem, QStringLiteral("Downloading"), QStringLiteral("Safari"))});
    // The disk entry and the one whose type is a number are skipped. The process given as a path
    // is shown by its last part, "backupd".
    byProcess.insert(80, {assertion(QStringLiteral("PreventDiskIdle"), QStringLiteral("Disk"), QStringLiteral("mds")),
                          assertion(kSystem, QStringLiteral("Backing up"), QStringLiteral("/usr/libexec/backupd")),
                          {{QStringLiteral("AssertType"), 5}}});
    byProcess.insert(81,
                     {assertion(kSystem, QStringLiteral("Audio"), QStringLiteral("coreaudiod ")),
                      assertion(QStringLiteral("NoDisplaySleepAssertion"), std::nullopt, QStringLiteral("CoreAudioD")),
                      assertion(QStringLiteral("PreventSystemSleep"), std::nullopt, QStringLiteral("powerd"))});
    // Without a process name the blocker is called after its id, "Process 82".
    byProcess.insert(82, {assertion(QStringLiteral("NoIdleSleepAssertion"), QStringLiteral("Syncing"))});
    byProcess.insert(83, {});

    // System blockers come before display ones, then names sort with upper case first, so
    // "backupd" follows "Safari". The two Safari system entries keep their input order: "Playing
    // video" stays ahead of "Downloading".
    EXPECT_EQ(SleepAssertions::parse(byProcess),
              (QList<SleepBlocker>{{82, QStringLiteral("Process 82"), Kind::System, QStringLiteral("Syncing")},
                                   {77, QStringLiteral("Safari"), Kind::System, QStringLiteral("Playing video")},
                                   {77, QStringLiteral("Safari"), Kind::System, QStringLiteral("Downloading")},
                                   {80, QStringLiteral("backupd"), Kind::System, QStringLiteral("Backing up")},
                                   {81, QStringLiteral("CoreAudioD"), Kind::Display, QString()},
                                   {77, QStringLiteral("Safari"), Kind::Display, QStringLiteral("Playing video")}}));
}

TEST(SleepAssertionsTest, AnUnreadableListIsAbsentNotEmpty)
{
    FixturePowerAssertions assertions;
    EXPECT_EQ(SleepAssertions::current(assertions), std::nullopt);
    // Turns the unreadable state into a readable list with no entries.
    assertions.assertions.emplace();
    EXPECT_EQ(SleepAssertions::current(assertions), QList<SleepBlocker>{});
}

// A stand-in for logind's manager object. It answers on a thread of its own, so the reader's
// blocking call from the test thread gets its reply.
class StandInLogind final : public QDBusVirtualObject
{
public:
    // The test thread fills this and the service thread reads it without a lock, so change it only
    // while no call from the reader is pending.
    QList<InhibitorEntry> inhibitors;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false leaves any other call for QtDBus to answer.
        if (message.member() != QLatin1String("ListInhibitors"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(inhibitors)));
        return true;
    }
};

// A private message bus for one test, with the address the reader connects to.
class PrivateBus
{
public:
    PrivateBus()
    {
        // With --nofork the daemon remains the direct child, which lets the destructor's kill
        // reach it. The bus chooses its own address and prints it as a line on standard output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        const int limit = int(std::chrono::milliseconds(kWaitLimit).count());
        // If the daemon fails to start or stays silent, the address remains empty, and the test
        // checks for that before using the bus.
        if (m_daemon.waitForStarted(limit) && m_daemon.waitForReadyRead(limit))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(int(std::chrono::milliseconds(kWaitLimit).count()));
    }

    [[nodiscard]] QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

TEST(LogindPowerAssertionsTest, ReadsBlockingInhibitorsFromLogind)
{
    // Both registrations must precede the reply: the list's signature is built from that of its
    // element.
    qDBusRegisterMetaType<InhibitorEntry>();
    qDBusRegisterMetaType<QList<InhibitorEntry>>();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const LogindPowerAssertions reader(bus.address());
    EXPECT_EQ(reader.assertionsByProcess(), std::nullopt) << "no logind on the bus: absent, not empty";

    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-in-logind"));
    QThread serviceThread;
    StandInLogind logind;
    logind.moveToThread(&serviceThread);
    serviceThread.start();
    // The first entry names two things and gives two blockers, one for the system and one for the
    // display. The "delay" entry and the shutdown entry give none.
    logind.inhibitors = {
        {QStringLiteral("sleep:idle"), QStringLiteral("Videos"), QStringLiteral("Playing video"),
         QStringLiteral("block"), 1000, 4242},
        {QStringLiteral("sleep"), QStringLiteral("NetworkManager"), QStringLiteral("Disconnect first"),
         QStringLiteral("delay"), 0, 600},
        {QStringLiteral("shutdown"), QStringLiteral("Updates"), QStringLiteral("Installing"), QStringLiteral("block"),
         0, 700},
    };
    // The object is in place before the service name is claimed, so a caller that finds the name
    // also finds something that answers.
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));

    const std::optional<QHash<qint32, QList<QVariantMap>>> read = reader.assertionsByProcess();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(SleepAssertions::parse(*read),
              (QList<SleepBlocker>{{4242, QStringLiteral("Videos"), Kind::System, QStringLiteral("Playing video")},
                                   {4242, QStringLiteral("Videos"), Kind::Display, QStringLiteral("Playing video")}}));

    logind.inhibitors.clear();
    EXPECT_EQ(reader.assertionsByProcess(), (QHash<qint32, QList<QVariantMap>>{}));
    service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-logind"));
    // Destroying a QThread that still runs aborts the program, so the thread is stopped and joined
    // before the locals go.
    serviceThread.quit();
    serviceThread.wait();
}

TEST(LogindPowerAssertionsTest, AnUnreachableBusIsAbsent)
{
    EXPECT_EQ(LogindPowerAssertions(QStringLiteral("unix:path=/nonexistent/bus")).assertionsByProcess(), std::nullopt);
}

} // namespace
} // namespace corbelan
