#pragma once

#include "health/FanCeilingTracker.h"
#include "health/ProcessActivitySampler.h"
#include "health/VitalsMath.h"
#include "health/VitalsSource.h"
#include "platform/PlatformServices.h"

#include <memory>

namespace corbelan {

class SMCReader;

// Measures this computer through the platform's readers, without administrator rights and
// without starting processes. Keeps the previous counters that turn running totals into rates.
// Not synchronised: the vitals sampler calls it from its one serial queue.
class SystemVitalsSource final : public VitalsSource
{
public:
    // Uses the statistics, graphics, smc, processes, powerAssertions, battery, startupVolume and
    // displays members, which must all be set.
    explicit SystemVitalsSource(const PlatformServices &platform);
    ~SystemVitalsSource() override;

    [[nodiscard]] SensorInventory discover() override;
    [[nodiscard]] VitalsSample sampleFast(const QDateTime &now) override;
    [[nodiscard]] SlowVitals sampleSlow(const QDateTime &now) override;
    [[nodiscard]] std::optional<ProcessSnapshot> sampleProcesses(const QDateTime &now, qint64 limit) override;

private:
    struct GraphicsFigures
    {
        std::optional<double> utilization;
        std::optional<double> celsius;
        std::optional<double> watts;
    };

    [[nodiscard]] QList<double> cpuLoad();
    [[nodiscard]] std::optional<ByteRates> diskRates(const QDateTime &now);
    [[nodiscard]] std::optional<ByteRates> networkRates(const QDateTime &now);
    [[nodiscard]] GraphicsFigures graphicsStatistics() const;
    [[nodiscard]] std::optional<BatteryReading> battery() const;
    [[nodiscard]] std::optional<StorageReading> startupDisk() const;

    PlatformServices m_platform;
    std::unique_ptr<SMCReader> m_smc;
    QList<QString> m_temperatureKeys;
    qint64 m_fanCount = 0;
    FanCeilingTracker m_fanCeilings;
    bool m_appleSilicon = false;
    QList<ProcessorTicks> m_previousTicks;
    // The host's ticks of the latest fast sample, for the process sample that follows it on the
    // same tick, so /proc/stat is read once a tick; taken by that process sample.
    std::optional<HostTicks> m_tickHostTicks;
    std::optional<DeviceCounterReading> m_previousDisk;
    std::optional<DeviceCounterReading> m_previousNetwork;
    qint64 m_acceleratorCount = 0;
    ProcessActivitySampler m_processes;
};

} // namespace corbelan
