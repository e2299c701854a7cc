#include "platform/LinuxGraphicsAccelerators.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace corbelan {
namespace {

std::optional<double> number(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const double value = file.read(64).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> scaled(std::optional<double> value, double divisor)
{
    return value ? std::optional<double>(*value / divisor) : std::nullopt;
}

AcceleratorStatistics statisticsOf(const QString &device)
{
    AcceleratorStatistics result;
    result.utilizationPercent = number(device + QLatin1String("/gpu_busy_percent"));
    const QDir hwmon(device + QLatin1String("/hwmon"));
    const QStringList monitors = hwmon.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (monitors.isEmpty())
        return result;
    const QString monitor = hwmon.filePath(monitors.first());
    // hwmon gives millidegrees and microwatts.
    result.celsius = scaled(number(monitor + QLatin1String("/temp1_input")), 1000);
    result.watts = scaled(number(monitor + QLatin1String("/power1_average")), 1e6);
    if (!result.watts)
        result.watts = scaled(number(monitor + QLatin1String("/power1_input")), 1e6);
    return result;
}

} // namespace

LinuxGraphicsAccelerators::LinuxGraphicsAccelerators(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

QList<AcceleratorStatistics> LinuxGraphicsAccelerators::statistics() const
{
    // Cards only, not their connectors ("card0-HDMI-A-1") or render nodes.
    static const QRegularExpression card(QStringLiteral("^card[0-9]+$"));
    const QDir drm(m_sysRoot + QLatin1String("/class/drm"));
    QList<AcceleratorStatistics> result;
    const QStringList names = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (card.match(name).hasMatch())
            result.append(statisticsOf(drm.filePath(name) + QLatin1String("/device")));
    }
    return result;
}

} // namespace corbelan
