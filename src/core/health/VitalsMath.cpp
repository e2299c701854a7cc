/*
 * Derives processor loads, byte rates and a battery reading from raw system values. Loads and
 * rates come from the difference between two cumulative counter readings, and a counter that went
 * backward is handled apart so that no negative figure results. Battery values come from two
 * loosely typed maps through readers that accept only the expected type, and implausible numbers
 * are mostly left absent instead of being adjusted.
 */
#include "health/VitalsMath.h"

#include "platform/InternalBattery.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace corbelan::VitalsMath {
namespace {

// In seconds. Over a very short interval a small byte count would turn into a huge rate, so
// rates() gives nothing at or below this.
constexpr double kMinimumInterval = 0.05;

// A number value gives its integer; booleans, strings and anything else give nothing.
std::optional<qint64> integerReading(const QVariantMap &map, const QString &key)
{
    const auto found = map.constFind(key);
    if (found == map.cend())
        return std::nullopt;
    // The type is checked first because toLongLong() would also convert booleans and numeric
    // strings. Fractions are cut toward zero: 87.9 gives 87.
    switch (found->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return found->toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(found->toDouble());
    default:
        return std::nullopt;
    }
}

std::optional<bool> booleanReading(const QVariantMap &map, const QString &key)
{
    const auto found = map.constFind(key);
    // Strict for the same reason: toBool() turns numbers and most non-empty strings into true.
    if (found == map.cend() || found->typeId() != QMetaType::Bool)
        return std::nullopt;
    return found->toBool();
}

std::optional<QString> stringReading(const QVariantMap &map, const QString &key)
{
    const auto found = map.constFind(key);
    if (found == map.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

qint64 roundedPercent(qint64 part, qint64 whole)
{
    // Dividing as doubles avoids integer division and overflow in the multiplication. Both callers
    // make sure that whole is positive.
    return qint64(std::round(double(part) / double(whole) * 100));
}

std::optional<qint64> percentOf(const QVariantMap &powerSource)
{
    const std::optional<qint64> current = integerReading(powerSource, QStringLiteral("Current Capacity"));
    if (!current)
        return std::nullopt;
    const std::optional<qint64> maximum = integerReading(powerSource, QStringLiteral("Max Capacity"));
    // With a positive maximum the value is a ratio: 4200 of 5000 gives 84. Without one, the
    // current capacity is taken to be a percentage already.
    const qint64 value = maximum && *maximum > 0 ? roundedPercent(*current, *maximum) : *current;
    if (value < 0 || value > 100)
        return std::nullopt;
    return value;
}

// Compares the present full-charge capacity with the design capacity: 4100 against 5000 gives 82.
// The raw capacity is preferred when the registry has it.
std::optional<qint64> maximumCapacityOf(const QVariantMap &registry)
{
    std::optional<qint64> capacity = integerReading(registry, QStringLiteral("AppleRawMaxCapacity"));
    if (!capacity) {
        // A MaxCapacity of 100 or less is a percentage of its own, not a capacity.
        const std::optional<qint64> maximum = integerReading(registry, QStringLiteral("MaxCapacity"));
        if (!maximum || *maximum <= 100)
            return std::nullopt;
        capacity = maximum;
    }
    const qint64 design = integerReading(registry, QStringLiteral("DesignCapacity")).value_or(0);
    if (design < 1)
        return std::nullopt;
    const qint64 percent = roundedPercent(*capacity, design);
    // Values somewhat above 100 are accepted, because a battery can hold more than its design
    // capacity; beyond 150 the figures are treated as unusable.
    if (percent < 1 || percent > 150)
        return std::nullopt;
    return percent;
}

} // namespace

// Returns one load from 0 to 1 per current core. Going from 100 busy of 400 total ticks to 150 of
// 500 gives 50 / 100 = 0.5.
QList<double> coreLoads(const QList<ProcessorTicks> &previous, const QList<ProcessorTicks> &current)
{
    QList<double> loads;
    loads.reserve(current.size());
    for (qsizetype i = 0; i < current.size(); ++i) {
        // A core with no earlier reading is compared with zero ticks, so its load is the average
        // over everything counted so far.
        const ProcessorTicks prev = i < previous.size() ? previous.at(i) : ProcessorTicks{};
        const ProcessorTicks &cur = current.at(i);
        // Ticks that stood still or went backward give no usable difference, so the share of the
        // current totals stands in. This also keeps the division below away from zero.
        if (prev.total >= cur.total || cur.busy < prev.busy) {
            loads.append(cur.total == 0 ? 0.0 : std::min(1.0, double(cur.busy) / double(cur.total)));
            continue;
        }
        const double share = double(cur.busy - prev.busy) / double(cur.total - prev.total);
        loads.append(std::clamp(share, 0.0, 1.0));
    }
    return loads;
}

std::optional<ByteRates> rates(const CounterReading &previous, const CounterReading &current)
{
    const double interval = double(previous.time.msecsTo(current.time)) / 1000.0;
    // Written as a negated comparison so that a negative interval fails as well. A counter that
    // shrank has restarted, and its difference says nothing about traffic.
    if (!(interval > kMinimumInterval) || current.in < previous.in || current.out < previous.out)
        return std::nullopt;
    return ByteRates{double(current.in - previous.in) / interval, double(current.out - previous.out) / interval};
}

std::optional<ByteRates> deviceRates(const DeviceCounterReading &previous, const DeviceCounterReading &current)
{
    QHash<QString, DeviceCounters> before;
    // Looked up by name because the device lists may differ in order or length. If a name occurs
    // twice, the later entry replaces the earlier one.
    for (const DeviceCounters &device : previous.devices)
        before.insert(device.device, device);
    CounterReading from{previous.time, 0, 0};
    CounterReading to{current.time, 0, 0};
    bool matched = false;
    for (const DeviceCounters &device : current.devices) {
        const auto match = before.constFind(device.device);
        // A device that has just appeared is left out; adding its whole counter to one side would
        // show up as a burst of traffic.
        if (match == before.cend())
            continue;
        matched = true;
        // Checked per device because the sums could hide it: one falling by 500 while another
        // grows by 900 would still look like 400 bytes of traffic.
        if (device.in < match->in || device.out < match->out)
            return std::nullopt;
        from.in += match->in;
        from.out += match->out;
        to.in += device.in;
        to.out += device.out;
    }
    // With no device in both readings nothing was measured; 0 B/s would claim an idle device.
    if (!matched)
        return std::nullopt;
    return rates(from, to);
}

BatteryReading battery(const QVariantMap &powerSource, const QVariantMap &registry)
{
    BatteryReading reading;
    reading.percent = percentOf(powerSource);
    // The registry is consulted only when the power source has no boolean here, so a false from
    // the power source wins over a true from the registry.
    reading.isCharging = booleanReading(powerSource, QString::fromLatin1(InternalBattery::kIsChargingKey))
                             .value_or(booleanReading(registry, QStringLiteral("IsCharging")).value_or(false));
    // Here either source is enough, unlike the charging flag above.
    reading.onExternalPower =
        stringReading(powerSource, QStringLiteral("Power Source State")) == QStringLiteral("AC Power")
        || booleanReading(registry, QStringLiteral("ExternalConnected")).value_or(false);
    reading.cycleCount = integerReading(registry, QStringLiteral("CycleCount"));
    if (reading.cycleCount && *reading.cycleCount < 0)
        reading.cycleCount.reset();
    reading.maximumCapacityPercent = maximumCapacityOf(registry);
    reading.designCycleCount = integerReading(registry, QStringLiteral("DesignCycleCount9C"));
    reading.condition = stringReading(powerSource, QStringLiteral("BatteryHealthCondition"));
    if (!reading.condition)
        reading.condition = stringReading(powerSource, QStringLiteral("BatteryHealth"));
    // The raw value is in hundredths of a degree: 3050 gives 30.5. A result outside 5 to 70 leaves
    // the temperature unset.
    if (const std::optional<qint64> hundredths = integerReading(registry, QStringLiteral("Temperature"))) {
        const double celsius = double(*hundredths) / 100.0;
        if (celsius >= 5 && celsius <= 70)
            reading.celsius = celsius;
    }
    return reading;
}

} // namespace corbelan::VitalsMath
