/*
 * Serves system figures straight from public fields, each override returning a copy of its field.
 * Nothing is computed or recorded. There is no lock, so the fields must not be changed while
 * another thread reads them.
 */
#pragma once

#include "platform/SystemStatistics.h"

namespace corbelan {

// Answers with the figures set on it.
class FixtureSystemStatistics final : public SystemStatistics
{
public:
    [[nodiscard]] std::optional<QList<ProcessorTicks>> processorTicks() const override { return ticks; }
    [[nodiscard]] std::optional<MemoryReading> memory() const override { return memoryReading; }
    [[nodiscard]] std::optional<QList<DeviceCounters>> diskCounters() const override { return disks; }
    [[nodiscard]] std::optional<QList<DeviceCounters>> networkCounters() const override { return interfaces; }
    [[nodiscard]] std::optional<QString> processorBrand() const override { return brand; }
    [[nodiscard]] bool isAppleSilicon() const override { return appleSilicon; }
    [[nodiscard]] std::optional<ThermalReading> thermal() const override { return thermalReading; }

    // The optionals without an initialiser start as nullopt, which is a different answer from an
    // optional holding an empty list.
    std::optional<QList<ProcessorTicks>> ticks;
    std::optional<MemoryReading> memoryReading;
    std::optional<QList<DeviceCounters>> disks;
    std::optional<QList<DeviceCounters>> interfaces;
    std::optional<QString> brand;
    // Has no unknown state: unless set, the answer is false.
    bool appleSilicon = false;
    // Nominal, as a Mac reports; nullopt for a system with no thermal state.
    std::optional<ThermalReading> thermalReading = ThermalReading{};
};

} // namespace corbelan
