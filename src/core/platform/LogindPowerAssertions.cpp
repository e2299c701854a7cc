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
        if (bus.isConnected()) {
            const QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
            const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMilliseconds);
            const std::optional<QList<Inhibitor>> inhibitors =
                reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
                    ? inhibitorsOf(reply.arguments().constFirst())
                    : std::nullopt;
            if (inhibitors) {
                result.emplace();
                for (const Inhibitor &inhibitor : *inhibitors) {
                    if (inhibitor.mode != QLatin1String("block"))
                        continue;
                    const QStringList what = inhibitor.what.split(QLatin1Char(':'));
                    for (const QString &kind : what) {
                        QString type;
                        if (kind == QLatin1String("sleep"))
                            type = QStringLiteral("PreventSystemSleep");
                        else if (kind == QLatin1String("idle"))
                            type = QStringLiteral("PreventUserIdleDisplaySleep");
                        else
                            continue;
                        (*result)[qint32(inhibitor.pid)].append(
                            {{QString::fromLatin1(kTypeKey), type},
                             {QString::fromLatin1(kNameKey), inhibitor.why},
                             {QString::fromLatin1(kProcessNameKey), inhibitor.who}});
                    }
                }
            }
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return result;
}

} // namespace corbelan
