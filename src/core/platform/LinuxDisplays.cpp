#include "platform/LinuxDisplays.h"

#include <QDir>
#include <QFile>

namespace corbelan {

LinuxDisplays::LinuxDisplays(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::optional<QList<OnlineDisplay>> LinuxDisplays::onlineDisplays() const
{
    if (!QDir(m_sysRoot + QLatin1String("/class")).exists())
        return std::nullopt;
    const QDir drm(m_sysRoot + QLatin1String("/class/drm"));
    QList<OnlineDisplay> result;
    if (!drm.exists())
        return result;
    // Connectors are named "card<N>-<connector>"; "card<N>" itself and render nodes are devices.
    const QStringList connectors =
        drm.entryList({QStringLiteral("card*-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &entry : connectors) {
        QFile status(drm.filePath(entry) + QLatin1String("/status"));
        if (!status.open(QIODevice::ReadOnly) || status.read(64).trimmed() != "connected")
            continue;
        const QString connector = entry.section(QLatin1Char('-'), 1);
        const bool builtIn = connector.startsWith(QLatin1String("eDP")) || connector.startsWith(QLatin1String("LVDS"))
                             || connector.startsWith(QLatin1String("DSI"));
        result.append(OnlineDisplay{connector, builtIn});
    }
    return result;
}

} // namespace corbelan
