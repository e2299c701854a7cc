#pragma once

#include "platform/SystemReadings.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace corbelan {

// One trip point of a kernel thermal zone: the temperature at which the kernel acts, and how.
struct ThermalTripPoint
{
    // active: a fan or other cooling device is switched on; passive: the kernel slows the
    // processor; hot: the platform is warned; critical: the system shuts down.
    enum class Type { Active, Passive, Hot, Critical };

    Type type = Type::Passive;
    double celsius = 0;

    bool operator==(const ThermalTripPoint &) const = default;
};

// One zone under /sys/class/thermal with a readable temperature.
struct ThermalZoneReading
{
    QString name;
    double celsius = 0;
    // Only trip points above 0 °C; drivers fill unused ones with 0.
    QList<ThermalTripPoint> tripPoints;

    bool operator==(const ThermalZoneReading &) const = default;
};

// The thermal state of a Linux system, from the kernel's thermal zones and the processors'
// thermal-throttle counters, mapped to the four levels of macOS's scale. First match wins:
//
// | condition, in any zone                                              | level    |
// |---------------------------------------------------------------------|----------|
// | at or above a critical or hot trip point                            | critical |
// | at or above a passive trip point, or a throttle counter rose since  | serious  |
// |   the previous reading                                              |          |
// | at or above an active trip point, or within 10 °C of the zone's     | fair     |
// |   lowest passive, hot or critical trip point                        |          |
// | a zone with a temperature and a trip point, or readable throttle    | nominal  |
// |   counters                                                          |          |
// | none of these                                                       | unknown  |
//
// Passive trip points are where the kernel itself starts slowing the processor to cool it, the
// same condition macOS calls serious; the throttle counters show the processor's own emergency
// slowdowns. Zones without trip points say nothing about how hot is too hot and are left out.
//
// level() runs on every sampler tick, so which zones and counters exist, and the zones' trip
// points, are found once and looked for again only every `rediscoverAfter` (or at once when a
// file went away); each tick then reads one file per zone and per counter.
class LinuxThermalState final
{
public:
    explicit LinuxThermalState(QString sysRoot = QStringLiteral("/sys"),
                               std::chrono::milliseconds rediscoverAfter = std::chrono::minutes(1));

    // The current level, or nullopt when this system reports none. Compares the throttle
    // counters with the previous call's; safe to call from any thread.
    [[nodiscard]] std::optional<ThermalLevel> level() const;

    [[nodiscard]] QList<ThermalZoneReading> zones() const;
    // The sum of every processor's core and package throttle counters; nullopt when none exists.
    [[nodiscard]] std::optional<quint64> throttleCount() const;

    // The table above; `previousThrottles` is nullopt on the first reading.
    [[nodiscard]] static std::optional<ThermalLevel> levelOf(const QList<ThermalZoneReading> &zones,
                                                             std::optional<quint64> previousThrottles,
                                                             std::optional<quint64> currentThrottles);

private:
    // What exists on this system: each zone's temperature file with its trip points, and every
    // throttle counter file.
    struct Layout
    {
        struct Zone
        {
            QString name;
            QByteArray temperaturePath;
            QList<ThermalTripPoint> tripPoints;
        };
        QList<Zone> zones;
        QList<QByteArray> counterPaths;
    };

    [[nodiscard]] Layout discover() const;

    QString m_sysRoot;
    std::chrono::milliseconds m_rediscoverAfter;
    mutable QMutex m_lock;
    mutable std::optional<quint64> m_previousThrottles;
    mutable std::optional<Layout> m_layout;
    mutable QDeadlineTimer m_rediscovery;
};

} // namespace corbelan
