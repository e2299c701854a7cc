#pragma once

#include "platform/SystemReadings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corbelan {

// One logical processor's running tick counters.
struct ProcessorTicks
{
    quint64 busy = 0;
    quint64 total = 0;

    bool operator==(const ProcessorTicks &) const = default;
};

// One device's running byte counters: a disk's bytes read and written, or a network interface's
// bytes received and sent.
struct DeviceCounters
{
    QString device;
    quint64 in = 0;
    quint64 out = 0;

    bool operator==(const DeviceCounters &) const = default;
};

// The kernel's own figures of this computer: processor ticks, memory, disk and network counters.
// Every query answers nullopt when the figure cannot be read. Stateless but for the thermal
// state, which compares throttle counters between calls.
class SystemStatistics
{
public:
    virtual ~SystemStatistics() = default;

    // One entry per logical processor, in processor order.
    [[nodiscard]] virtual std::optional<QList<ProcessorTicks>> processorTicks() const = 0;
    [[nodiscard]] virtual std::optional<MemoryReading> memory() const = 0;
    // The whole physical disks, bytes read (`in`) and written (`out`); nullopt when there is none.
    [[nodiscard]] virtual std::optional<QList<DeviceCounters>> diskCounters() const = 0;
    // Every network interface but the loopback, bytes received (`in`) and sent (`out`).
    [[nodiscard]] virtual std::optional<QList<DeviceCounters>> networkCounters() const = 0;
    // The processor's marketing name, such as "Intel(R) Core(TM) i7-8559U CPU @ 2.70GHz".
    [[nodiscard]] virtual std::optional<QString> processorBrand() const = 0;
    [[nodiscard]] virtual bool isAppleSilicon() const = 0;
    // The operating system's thermal state and processor speed limit; nullopt where the system
    // reports no thermal state, so that none is made up.
    [[nodiscard]] virtual std::optional<ThermalReading> thermal() const = 0;
};

} // namespace corbelan
