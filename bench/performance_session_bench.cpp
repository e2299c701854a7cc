// Records a synthetic two-hour session (an update every 1.5 s, processes every 3 s), checkpoints
// it every 30 s through a session store in a temporary folder, saves it and analyses it, and
// prints where the time goes and how large the checkpoint grows.
#include "health/PerformanceRecorder.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionAnalysis.h"
#include "health/SessionJson.h"
#include "health/VitalsUpdate.h"
#include "process/DiagnosticsLog.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace corbelan;

namespace {

double milliseconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

VitalsUpdate syntheticUpdate(const QDateTime &start, int tick)
{
    const double t = tick * 1.5;
    VitalsUpdate update;
    VitalsSample &sample = update.sample;
    sample.time = start.addMSecs(static_cast<qint64>(t * 1000));
    sample.cpu = 0.5 + 0.45 * std::sin(t / 300.0);
    sample.memory = MemoryReading{17'179'869'184,
                                  9'000'000'000,
                                  2'000'000'000,
                                  1'000'000'000,
                                  3'000'000'000,
                                  static_cast<quint64>(tick) * 100'000,
                                  tick % 400 < 20 ? MemoryPressure::Warning : MemoryPressure::Normal};
    sample.thermal = ThermalReading{ThermalLevel::Nominal, tick % 600 < 30 ? 80 : 100};
    sample.temperatures = {
        {QStringLiteral("TC0P"), QStringLiteral("CPU"), TemperatureReading::Kind::Cpu, 60 + 30 * *sample.cpu}};
    sample.fans = {{0, 1800 + 3000 * *sample.cpu, 1200, 6000, std::nullopt, true}};
    sample.diskReadBytesPerSecond = 1e6 * (tick % 50);
    sample.diskWriteBytesPerSecond = 5e5;
    if (tick % 2 == 0) {
        ProcessSnapshot snapshot;
        for (int index = 0; index < 8; ++index)
            snapshot.top.append({index + 100, QStringLiteral("Process %1").arg(index), 90.0 / (index + 1),
                                 static_cast<quint64>(200'000'000 + index * 10'000'000)});
        snapshot.measuredCPUPercent = 300;
        snapshot.allCPUPercent = 400 * *sample.cpu;
        update.processes = snapshot;
    }
    return update;
}

} // namespace

int main()
{
    QTemporaryDir home;
    DiagnosticsLog log;
    const PerformanceSessionStore store(home.filePath(QStringLiteral("Sessions")), &log);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'740'000'000, Qt::UTC);

    int checkpoints = 0;
    double checkpointTotal = 0;
    double checkpointWorst = 0;
    double encodeLast = 0;
    double encodeTotal = 0; // the measuring encode above, not part of the recording's cost
    qsizetype sizeLast = 0;
    PerformanceRecorder recorder(QStringLiteral("Benchmark"), SessionContext{{}, {}, {}, {}, {}, {}, {}, 8, 0, {}},
                                 start, 2, PerformanceRecorder::defaultLimit, 30,
                                 [&](const PerformanceSession &session) {
                                     QElapsedTimer encode;
                                     encode.start();
                                     const QByteArray bytes = encodeSession(session);
                                     encodeLast = milliseconds(encode);
                                     encodeTotal += encodeLast;
                                     sizeLast = bytes.size();
                                     QElapsedTimer whole;
                                     whole.start();
                                     store.checkpoint(session);
                                     const double spent = milliseconds(whole);
                                     checkpointTotal += spent;
                                     checkpointWorst = std::max(checkpointWorst, spent);
                                     ++checkpoints;
                                 });

    QElapsedTimer timer;
    timer.start();
    int updates = 0;
    while (recorder.ingest(syntheticUpdate(start, updates)))
        ++updates;
    const double recording = milliseconds(timer) - checkpointTotal - encodeTotal;
    const PerformanceSession session = recorder.finish(PerformanceSession::EndReason::TimeLimit, start.addSecs(7300));

    timer.restart();
    (void)store.save(session);
    const double saving = milliseconds(timer);
    timer.restart();
    const SessionAnalysis analysis = SessionAnalyzer::analyze(session);
    const double analysing = milliseconds(timer);

    std::printf("updates %d, points %lld, process frames %lld, events %lld\n", updates + 1,
                static_cast<long long>(session.points.size()), static_cast<long long>(session.processes.size()),
                static_cast<long long>(session.events.size()));
    std::printf("recording without checkpoints: %.1f ms in all, %.2f µs per update\n", recording,
                recording * 1000.0 / (updates + 1));
    std::printf("checkpoints: %d, mean %.1f ms, worst %.1f ms (encode and atomic write)\n", checkpoints,
                checkpointTotal / std::max(checkpoints, 1), checkpointWorst);
    std::printf("last checkpoint: encode %.1f ms, %.0f KiB\n", encodeLast, static_cast<double>(sizeLast) / 1024.0);
    std::printf("save with index: %.1f ms\n", saving);
    std::printf("analysis: %.1f ms, %lld findings\n", analysing, static_cast<long long>(analysis.findings.size()));
    return 0;
}
