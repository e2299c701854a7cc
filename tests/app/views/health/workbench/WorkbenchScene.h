#pragma once

#include "app/views/health/HealthProgram.h"
#include "app/views/health/HealthViewTesting.h"

#include "health/VitalsUpdate.h"
#include "models/HealthModel.h"

namespace corbelan::testing {

// A 2015 MacBook Pro under a build: busy cores, a fan near its top, a warm processor. The
// instruments, each vitals panel and the recorded sessions are drawn from it.
inline VitalsUpdate busyIntelUpdate()
{
    VitalsUpdate update;
    VitalsSample &sample = update.sample;
    sample.time = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    sample.cpu = 0.71;
    sample.perCore = {0.92, 0.41, 0.88, 0.35, 0.97, 0.52, 0.63, 0.21};
    MemoryReading memory;
    memory.totalBytes = 16ull << 30;
    memory.usedBytes = 11ull << 30;
    memory.wiredBytes = 3ull << 30;
    memory.compressedBytes = 2ull << 30;
    memory.cachedBytes = 4ull << 30;
    memory.swapUsedBytes = 768ull << 20;
    memory.pressure = MemoryPressure::Warning;
    sample.memory = memory;
    sample.thermal = ThermalReading{ThermalLevel::Fair, 92};
    sample.temperatures = {temperature("CPU Core 1", TemperatureReading::Kind::Cpu, 95.5),
                           temperature("CPU Core 2", TemperatureReading::Kind::Cpu, 97.2),
                           temperature("CPU Proximity", TemperatureReading::Kind::Cpu, 81),
                           temperature("GPU Die", TemperatureReading::Kind::Gpu, 74),
                           temperature("Battery", TemperatureReading::Kind::Battery, 35.4),
                           temperature("SSD", TemperatureReading::Kind::Storage, 47)};
    sample.fans = {fan(0, 5640, 2160, 5800, true), fan(1, 3100, 2000, 6000, false, 3200)};
    sample.gpuUtilization = 0.34;

    SensorInventory inventory;
    inventory.temperatures = MetricAvailability::available();
    inventory.fans = MetricAvailability::available();
    inventory.battery = MetricAvailability::available();
    ThermalProfile profile = ThermalProfile::unknownIntel();
    profile.junctionLimitCelsius = 100;
    inventory.profile = profile;
    update.inventory = inventory;

    ProcessSnapshot processes;
    const struct
    {
        const char *name;
        double cpu;
        quint64 memory;
    } busiest[] = {{"clang++", 248, 1800ull << 20},    {"kernel_task", 96, 2100ull << 20},
                   {"WindowServer", 38, 640ull << 20}, {"Safari", 22, 1300ull << 20},
                   {"mds_stores", 12, 210ull << 20},   {"Tessary", 4, 180ull << 20},
                   {"Finder", 1, 120ull << 20},        {"Dock", 0.4, 90ull << 20}};
    qint32 pid = 400;
    for (const auto &process : busiest)
        processes.top << ProcessActivity{pid++, QString::fromUtf8(process.name), process.cpu, process.memory};
    processes.measuredCount = 212;
    processes.totalCount = 431;
    update.processes = processes;
    return update;
}

// A four-minute session recorded `offset` seconds after the program's start: quiet, then `load`
// from the third to the fourth minute less twenty seconds, with a slowdown marked at 150 s.
inline void recordSession(HealthProgram &program, double offset, double load)
{
    HealthModel &health = program.health();
    program.now = program.start.addSecs(qint64(offset));
    health.startRecording();
    for (int t = 0; t <= 240; t += 2) {
        VitalsUpdate update = busyIntelUpdate();
        update.sample.cpu = t > 120 && t < 200 ? load : 0.25;
        program.deliver(offset + t, update);
        if (t == 150)
            health.markSlowdown();
    }
    health.stopRecording(PerformanceSession::EndReason::Stopped);
    program.settle();
}

// Two sessions of the same task a quarter of an hour apart, the second less busy; the model
// opens the second when it stops.
inline void recordTwoSessions(HealthProgram &program)
{
    recordSession(program, 0, 0.95);
    recordSession(program, 900, 0.7);
}

// A recording a minute old, a slowdown marked in it.
inline void startRecording(HealthProgram &program)
{
    HealthModel &health = program.health();
    program.now = program.start.addSecs(1800);
    health.startRecording();
    for (int t = 0; t <= 60; t += 2) {
        program.deliver(1800 + t, busyIntelUpdate());
        if (t == 40)
            health.markSlowdown();
    }
    program.settle();
}

} // namespace corbelan::testing
