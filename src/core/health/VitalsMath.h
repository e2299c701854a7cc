#pragma once

#include "health/SlowVitals.h"
#include "platform/SystemStatistics.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace corbelan {

// Running byte counters at one moment: a total pair, or one pair per device.
struct CounterReading
{
    QDateTime time;
    quint64 in = 0;
    quint64 out = 0;

    bool operator==(const CounterReading &) const = default;
};

struct DeviceCounterReading
{
    QDateTime time;
    QList<DeviceCounters> devices;

    bool operator==(const DeviceCounterReading &) const = default;
};

struct ByteRates
{
    double in = 0;
    double out = 0;

    bool operator==(const ByteRates &) const = default;
};

// The pure arithmetic of the system vitals source.
namespace VitalsMath {

// One load per entry of `current`, 0 to 1. A processor whose counters did not advance (or were
// reset) shows its load since the counters started.
[[nodiscard]] QList<double> coreLoads(const QList<ProcessorTicks> &previous, const QList<ProcessorTicks> &current);

// Bytes per second between two readings; nothing for an interval of 0.05 s or less or a counter
// that went down.
[[nodiscard]] std::optional<ByteRates> rates(const CounterReading &previous, const CounterReading &current);

// The same rule over the devices present in both readings only, so a disk or interface that
// appears or disappears between them adds no false spike; any matched counter that went down
// gives nothing, and so do readings with no device in common.
[[nodiscard]] std::optional<ByteRates> deviceRates(const DeviceCounterReading &previous,
                                                   const DeviceCounterReading &current);

// Merges the power-source description and the battery service's registry properties.
[[nodiscard]] BatteryReading battery(const QVariantMap &powerSource, const QVariantMap &registry);

} // namespace VitalsMath
} // namespace corbelan
