#include "platform/LogindPowerAssertions.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

namespace corbelan {
namespace {

// A blocked read must not hold the vitals queue for D-Bus's default 25 s.
constexpr int kCallTimeoutMilliseconds = 2000;

struct Inhibitor
{
    QString what;
    QString who;
    QString why;
    QString mode;
    quint32 uid = 0;
    quint32 pid = 0;
};

std::optional<QList<Inhibitor>> inhibitorsOf(const QVariant &reply)
{
    if (!reply.canConvert<QDBusArgument>())
        return std::nullopt;
    const auto argument = reply.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ssssuu)"))
        return std::nullopt;
    QList<Inhibitor> result;
    argument.beginArray();
    while (!argument.atEnd()) {
        Inhibitor inhibitor;
        argument.beginStructure();
        argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid
            >> inhibitor.pid;
        argument.endStructure();
        result.append(inhibitor);
    }
    argument.endArray();
    return result;
}

// The inhibitors logind lists; nothing when the bus or the call fails.
std::optional<QList<Inhibitor>> listInhibitors(QDBusConnection &bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return inhibitorsOf(reply.arguments().constFirst());
}

// The assertion type of one kind of inhibitor lock; nothing for the kinds that keep no Mac awake.
std::optional<QString> assertionType(const QString &kind)
{
    if (kind == QLatin1String("sleep"))
        return QStringLiteral("PreventSystemSleep");
    if (kind == QLatin1String("idle"))
        return QStringLiteral("PreventUserIdleDisplaySleep");
    return std::nullopt;
}

// The blocking inhibitors as assertions, by process; one per kind of lock each holds.
QHash<qint32, QList<QVariantMap>> assertionsOf(const QList<Inhibitor> &inhibitors)
{
    QHash<qint32, QList<QVariantMap>> result;
    for (const Inhibitor &inhibitor : inhibitors) {
        if (inhibitor.mode != QLatin1String("block"))
            continue;
        for (const QString &kind : inhibitor.what.split(QLatin1Char(':'))) {
            if (const std::optional<QString> type = assertionType(kind))
                result[qint32(inhibitor.pid)].append(
                    {{QString::fromLatin1(PowerAssertions::kTypeKey), *type},
                     {QString::fromLatin1(PowerAssertions::kNameKey), inhibitor.why},
                     {QString::fromLatin1(PowerAssertions::kProcessNameKey), inhibitor.who}});
        }
    }
    return result;
}

} // namespace

LogindPowerAssertions::LogindPowerAssertions(QString busAddress)
    : m_busAddress(std::move(busAddress))
{
}

std::optional<QHash<qint32, QList<QVariantMap>>> LogindPowerAssertions::assertionsByProcess() const
{
    // A connection of its own, so the call works from the vitals queue's thread.
    const QString connectionName = QStringLiteral("tessary-logind-") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<QHash<qint32, QList<QVariantMap>>> result;
    {
        QDBusConnection bus = m_busAddress.isEmpty()
                                  ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName)
                                  : QDBusConnection::connectToBus(m_busAddress, connectionName);
        if (const std::optional<QList<Inhibitor>> inhibitors = listInhibitors(bus))
            result = assertionsOf(*inhibitors);
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return result;
}

} // namespace corbelan
