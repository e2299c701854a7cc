/*
 * Turns the kernel's thermal zones and the processors' throttle counters under a sysfs root into
 * one thermal level. level() works from a kept layout of file paths and trip points, refreshes it
 * through discover() when it is missing or its deadline has passed, reads the current values and
 * hands them to levelOf(), which decides from its arguments alone. The layout, the deadline and
 * the previous counter sum carry over between calls and are touched only under m_lock. zones() and
 * throttleCount() walk the folders afresh and use none of that state.
 */
#include "platform/LinuxThermalState.h"

#include "platform/KernelFiles.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <array>

#include <fcntl.h>

namespace corbelan {
namespace {

// How far below its first slowing trip point a zone already counts as warm.
constexpr double kFairMarginCelsius = 10;
// Drivers number trip points from 0; no real zone has more than a dozen.
constexpr int kMaximumTripPoints = 64;
// Outside this a zone reports an error code or a sensor that is not connected.
constexpr double kLowestCelsius = -40;
constexpr double kHighestCelsius = 150;

std::optional<QByteArray> readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().trimmed();
}

// Empty or non-numeric text gives nullopt just as an unreadable file does, so callers handle a
// single kind of failure.
std::optional<qint64> readInteger(const QString &path)
{
    const std::optional<QByteArray> text = readTrimmed(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The integer in a sysfs attribute, read with plain system calls: this runs on every sampler tick.
std::optional<qint64> readKernelInteger(const QByteArray &path)
{
    // A signed 64-bit integer takes at most 20 characters with its sign, so 64 bytes leave room
    // for the line end as well.
    std::array<char, 64> buffer;
    const qsizetype length = readKernelLine(AT_FDCWD, path.constData(), buffer.data(), buffer.size());
    if (length < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 value = QByteArrayView(buffer.data(), length).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool plausible(double celsius)
{
    return celsius >= kLowestCelsius && celsius <= kHighestCelsius;
}

// Zone temperatures and trip points are in thousandths of a degree.
std::optional<double> readCelsius(const QString &path)
{
    const std::optional<qint64> milli = readInteger(path);
    if (!milli)
        return std::nullopt;
    return double(*milli) / 1000.0;
}

// The match is exact, so it relies on readTrimmed() having removed the line end. Any other word
// gives nullopt, and tripPointsIn() then leaves that point out.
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
        // Numbering is taken to have no gaps: the first index without a readable temperature ends
        // the scan.
        if (!celsius)
            break;
        const std::optional<QByteArray> typeText = readTrimmed(prefix + QStringLiteral("type"));
        const std::optional<ThermalTripPoint::Type> type = typeText ? tripTypeFrom(*typeText) : std::nullopt;
        // A skipped point does not end the scan. Were a critical point of 0 kept, a zone at 25 °C
        // would already count as critical.
        if (type && *celsius > 0)
            points.append({*type, *celsius});
    }
    return points;
}

// Reaching is inclusive: a zone at exactly 85 °C has reached a trip point of 85. A zone without
// trip points has reached nothing.
bool reached(const ThermalZoneReading &zone, std::initializer_list<ThermalTripPoint::Type> types)
{
    return std::any_of(zone.tripPoints.cbegin(), zone.tripPoints.cend(), [&](const ThermalTripPoint &point) {
        return std::find(types.begin(), types.end(), point.type) != types.end() && zone.celsius >= point.celsius;
    });
}

bool nearSlowing(const ThermalZoneReading &zone)
{
    // Active points are passed over because they switch on cooling rather than slow the processor.
    // With passive at 85 and critical at 105 the lowest is 85, so the zone counts as near from 75
    // °C; with active points alone the answer is false.
    std::optional<double> lowest;
    for (const ThermalTripPoint &point : zone.tripPoints)
        if (point.type != ThermalTripPoint::Type::Active)
            lowest = std::min(point.celsius, lowest.value_or(point.celsius));
    return lowest && zone.celsius >= *lowest - kFairMarginCelsius;
}

} // namespace

LinuxThermalState::LinuxThermalState(QString sysRoot, std::chrono::milliseconds rediscoverAfter)
    : m_sysRoot(std::move(sysRoot))
    , m_rediscoverAfter(rediscoverAfter)
{
}

QList<ThermalZoneReading> LinuxThermalState::zones() const
{
    QList<ThermalZoneReading> result;
    const QDir folder(m_sysRoot + QStringLiteral("/class/thermal"));
    // Names sort as text, so thermal_zone10 comes before thermal_zone2.
    for (const QString &name : folder.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs, QDir::Name)) {
        const QString zone = folder.filePath(name);
        const std::optional<double> celsius = readCelsius(zone + QStringLiteral("/temp"));
        if (!celsius || !plausible(*celsius))
            continue;
        result.append({name, *celsius, tripPointsIn(zone)});
    }
    return result;
}

std::optional<quint64> LinuxThermalState::throttleCount() const
{
    // Stays nullopt until one counter has been read, which keeps "no counters" apart from counters
    // that add up to 0.
    std::optional<quint64> total;
    const QDir folder(m_sysRoot + QStringLiteral("/devices/system/cpu"));
    // The pattern also matches folders such as cpufreq and cpuidle; they hold no throttle
    // counters, so their reads fail and add nothing.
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
    // The tests run from most to least severe, because a zone past its critical point has usually
    // passed its passive one too.
    if (any([](const ThermalZoneReading &zone) { return reached(zone, {Type::Critical, Type::Hot}); }))
        return ThermalLevel::Critical;
    // Only a rise counts: from 5 to 7 is throttling, while an equal or smaller sum is not. Without
    // a previous sum there is nothing to compare, however high the current one is.
    const bool throttled = previousThrottles && currentThrottles && *currentThrottles > *previousThrottles;
    if (throttled || any([](const ThermalZoneReading &zone) { return reached(zone, {Type::Passive}); }))
        return ThermalLevel::Serious;
    if (any([](const ThermalZoneReading &zone) { return reached(zone, {Type::Active}) || nearSlowing(zone); }))
        return ThermalLevel::Fair;
    // The sum is tested for presence, not for its value: a readable sum of 0 is enough for
    // nominal.
    if (currentThrottles || any([](const ThermalZoneReading &zone) { return !zone.tripPoints.isEmpty(); }))
        return ThermalLevel::Nominal;
    return std::nullopt;
}

LinuxThermalState::Layout LinuxThermalState::discover() const
{
    Layout layout;
    const QDir thermal(m_sysRoot + QStringLiteral("/class/thermal"));
    for (const QString &name : thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs, QDir::Name)) {
        const QString zone = thermal.filePath(name);
        // A zone whose temperature can't be read now is looked for again at the next discovery.
        if (!readCelsius(zone + QStringLiteral("/temp")))
            continue;
        // Implausible temperatures are not filtered here; level() judges each fresh value, so a
        // zone with a passing error code keeps its place in the layout.
        layout.zones.append({name, QFile::encodeName(zone + QStringLiteral("/temp")), tripPointsIn(zone)});
    }
    const QDir cpus(m_sysRoot + QStringLiteral("/devices/system/cpu"));
    for (const QString &name : cpus.entryList({QStringLiteral("cpu*")}, QDir::Dirs)) {
        for (const char *counter : {"core_throttle_count", "package_throttle_count"}) {
            const QString path = cpus.filePath(name) + QStringLiteral("/thermal_throttle/") + QLatin1String(counter);
            // Only counters that read now are listed. One that never reads would make level()
            // discard the layout on every call.
            if (readInteger(path))
                layout.counterPaths.append(QFile::encodeName(path));
        }
    }
    return layout;
}

std::optional<ThermalLevel> LinuxThermalState::level() const
{
    // Held for the whole call, so that two threads can't both compare against, and then replace,
    // the same previous sum.
    const QMutexLocker locker(&m_lock);
    if (!m_layout || m_rediscovery.hasExpired()) {
        Layout found = discover();
        // Sums over different sets of counters can't be compared.
        if (!m_layout || found.counterPaths != m_layout->counterPaths)
            m_previousThrottles.reset();
        // The move has to follow the comparison above, which needs both path lists intact.
        m_layout = std::move(found);
        m_rediscovery.setRemainingTime(m_rediscoverAfter);
    }
    bool vanished = false;
    QList<ThermalZoneReading> current;
    for (const Layout::Zone &zone : std::as_const(m_layout->zones)) {
        const std::optional<qint64> milli = readKernelInteger(zone.temperaturePath);
        // Only a failed read marks the layout as stale. A value that reads but is implausible just
        // leaves the zone out of this call's result.
        vanished = vanished || !milli;
        if (milli && plausible(double(*milli) / 1000.0))
            current.append({zone.name, double(*milli) / 1000.0, zone.tripPoints});
    }
    std::optional<quint64> throttles;
    for (const QByteArray &path : std::as_const(m_layout->counterPaths)) {
        const std::optional<qint64> count = readKernelInteger(path);
        vanished = vanished || !count;
        if (count && *count >= 0)
            throttles = throttles.value_or(0) + quint64(*count);
    }
    // A processor taken offline or a driver unloaded: find what exists at the next tick. This
    // sum covers fewer counters than the previous one, so the two are not compared.
    if (vanished) {
        m_layout.reset();
        m_previousThrottles.reset();
    }
    const std::optional<ThermalLevel> result = levelOf(current, m_previousThrottles, throttles);
    // Stored after levelOf() has used the old value. When a file vanished, nothing is stored, so
    // the next call starts a new baseline over the rediscovered counters and the call after that
    // can compare again.
    m_previousThrottles = vanished ? std::nullopt : throttles;
    return result;
}

} // namespace corbelan
