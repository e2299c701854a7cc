#pragma once

#include "platform/KernelFiles.h"
#include "platform/LinuxThermalState.h"
#include "platform/SystemStatistics.h"
#include "platform/WholeDiskNames.h"

#include <memory>

namespace corbelan {

// Reads /proc/stat, /proc/meminfo, /proc/pressure/memory, /proc/diskstats, /proc/net/dev and
// /proc/cpuinfo under an injectable root, and /sys/block to tell whole disks from partitions and
// virtual devices.
//
// Memory maps onto the Mac's figures as: used = MemTotal − MemAvailable, wired = Unevictable,
// compressed = Zswap, cached = Cached + Buffers, swap used = SwapTotal − SwapFree. Pressure comes
// from the "full" and "some" stall shares of the last 10 s: full ≥ 10 % is critical, some ≥ 10 %
// is a warning, anything lower normal; no pressure file (older kernels) gives no pressure.
//
// The thermal state comes from the kernel's thermal zones and throttle counters under the /sys
// root (LinuxThermalState); Linux has no speed limit of the macOS kind, so none is reported.
//
// The files a sampler tick reads are kept open between reads (KeptKernelFile).
class LinuxSystemStatistics final : public SystemStatistics
{
public:
    explicit LinuxSystemStatistics(QString procRoot = QStringLiteral("/proc"),
                                   QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] std::optional<QList<ProcessorTicks>> processorTicks() const override;
    [[nodiscard]] std::optional<MemoryReading> memory() const override;
    [[nodiscard]] std::optional<QList<DeviceCounters>> diskCounters() const override;
    [[nodiscard]] std::optional<QList<DeviceCounters>> networkCounters() const override;
    [[nodiscard]] std::optional<QString> processorBrand() const override;
    [[nodiscard]] bool isAppleSilicon() const override;
    [[nodiscard]] std::optional<ThermalReading> thermal() const override;

    // The parsers, for fixture text.
    [[nodiscard]] static QList<ProcessorTicks> parseProcessorTicks(const QByteArray &stat);
    [[nodiscard]] static std::optional<MemoryReading> parseMemory(const QByteArray &meminfo,
                                                                  const std::optional<QByteArray> &pressure);
    [[nodiscard]] static std::optional<MemoryPressure> parsePressure(const QByteArray &pressure);
    [[nodiscard]] static QList<DeviceCounters> parseNetworkCounters(const QByteArray &netDev);

private:
    QString m_procRoot;
    QString m_sysRoot;
    KeptKernelFile m_stat;
    KeptKernelFile m_meminfo;
    KeptKernelFile m_memoryPressure;
    KeptKernelFile m_diskstats;
    KeptKernelFile m_netDev;
    LinuxThermalState m_thermal;
    // Remembers which devices are whole disks; shared by copies, which read the same /sys.
    std::shared_ptr<WholeDiskNames> m_wholeDisks;
};

} // namespace corbelan
