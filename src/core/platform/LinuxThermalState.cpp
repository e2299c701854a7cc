#include "platform/LinuxThermalState.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>

namespace corbelan {
namespace {

// How far below its first slowing trip point a zone already counts as warm.
constexpr double kFairMarginCelsius = 10;
// Drivers number trip points from 0; no real zone has more than a dozen.
constexpr int kMaximumTripPoints = 64;
// Outside this a zone reports an error code or a sensor that is not connected.
constexpr double kLowestCelsius = -40;
constexpr double kHighestCelsius = 150;

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().trimmed();
}

std::optional<qint64> readInteger(const QString &path)
{
    const std::optional<QByteArray> text = readFile(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Zone temperatures and trip points are in thousandths of a degree.
std::optional<double> readCelsius(const QString &path)
{
    const std::optional<qint64> milli = readInteger(path);
    if (!milli)
        return std::nullopt;
    return double(*milli) / 1000.0;
}

std::optional<ThermalTripPoint::Type> tripTypeFrom(const QByteArray &text)
{
    if (text == "active")
        return ThermalTripPoint::Type::Active;
    if (text == "passive")
        return ThermalTripPoint::Type::Passive;
    if (text == "hot")
        return ThermalTripPoint::Type::Hot;
    if (text == "critical")
        return ThermalTripPoint::Type::Critical;
    return std::nullopt;
}

QList<ThermalTripPoint> tripPointsIn(const QString &zone)
{
    QList<ThermalTripPoint> points;
    for (int index = 0; index < kMaximumTripPoints; ++index) {
        const QString prefix = zone + QStringLiteral("/trip_point_%1_").arg(index);
        const std::optional<double> celsius = readCelsius(prefix + QStringLiteral("temp"));
        if (!celsius)
            break;
        const std::optional<QByteArray> typeText = readFile(prefix + QStringLiteral("type"));
        const std::optional<ThermalTripPoint::Type> type = typeText ? tripTypeFrom(*typeText) : std::nullopt;
        if (type && *celsius > 0)
            points.append({*type, *celsius});
    }
    return points;
}

bool reached(const ThermalZoneReading &zone, std::initializer_list<ThermalTripPoint::Type> types)
{
    return std::any_of(zone.tripPoints.cbegin(), zone.tripPoints.cend(), [&](const ThermalTripPoint &point) {
        return std::find(types.begin(), types.end(), point.type) != types.end() && zone.celsius >= point.celsius;
    });
}

bool nearSlowing(const ThermalZoneReading &zone)
{
    std::optional<double> lowest;
    for (const ThermalTripPoint &point : zone.tripPoints)
        if (point.type != ThermalTripPoint::Type::Active)
            lowest = std::min(point.celsius, lowest.value_or(point.celsius));
    return lowest && zone.celsius >= *lowest - kFairMarginCelsius;
}

} // namespace

LinuxThermalState::LinuxThermalState(QString sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

QList<ThermalZoneReading> LinuxThermalState::zones() const
{
    QList<ThermalZoneReading> result;
    const QDir folder(m_sysRoot + QStringLiteral("/class/thermal"));
    for (const QString &name : folder.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs, QDir::Name)) {
        const QString zone = folder.filePath(name);
        const std::optional<double> celsius = readCelsius(zone + QStringLiteral("/temp"));
        if (!celsius || *celsius < kLowestCelsius || *celsius > kHighestCelsius)
            continue;
        result.append({name, *celsius, tripPointsIn(zone)});
    }
    return result;
}

std::optional<quint64> LinuxThermalState::throttleCount() const
{
    std::optional<quint64> total;
    const QDir folder(m_sysRoot + QStringLiteral("/devices/system/cpu"));
    for (const QString &name : folder.entryList({QStringLiteral("cpu*")}, QDir::Dirs)) {
        for (const char *counter : {"core_throttle_count", "package_throttle_count"}) {
            const std::optional<qint64> count =
                readInteger(folder.filePath(name) + QStringLiteral("/thermal_throttle/") + QLatin1String(counter));
            if (count && *count >= 0)
                total = total.value_or(0) + quint64(*count);
        }
    }
    return total;
}

std::optional<ThermalLevel> LinuxThermalState::levelOf(const QList<ThermalZoneReading> &zones,
                                                       std::optional<quint64> previousThrottles,
                                                       std::optional<quint64> currentThrottles)
{
    using Type = ThermalTripPoint::Type;
    const auto any = [&zones](auto test) { return std::any_of(zones.cbegin(), zones.cend(), test); };
    if (any([](const ThermalZoneReading &zone) { return reached(zone, {Type::Critical, Type::Hot}); }))
        return ThermalLevel::Critical;
    const bool throttled = previousThrottles && currentThrottles && *currentThrottles > *previousThrottles;
    if (throttled || any([](const ThermalZoneReading &zone) { return reached(zone, {Type::Passive}); }))
        return ThermalLevel::Serious;
    if (any([](const ThermalZoneReading &zone) { return reached(zone, {Type::Active}) || nearSlowing(zone); }))
        return ThermalLevel::Fair;
    if (currentThrottles || any([](const ThermalZoneReading &zone) { return !zone.tripPoints.isEmpty(); }))
        return ThermalLevel::Nominal;
    return std::nullopt;
}

std::optional<ThermalLevel> LinuxThermalState::level() const
{
    const QList<ThermalZoneReading> current = zones();
    const std::optional<quint64> throttles = throttleCount();
    const QMutexLocker locker(&m_lock);
    const std::optional<ThermalLevel> result = levelOf(current, m_previousThrottles, throttles);
    m_previousThrottles = throttles;
    return result;
}

} // namespace corbelan
