// Records a synthetic two-hour session (an update every 1.5 s, processes every 3 s), checkpoints
// it every 30 s through a session store in a temporary folder, saves it and analyses it, and
// prints where the time goes and how large the checkpoint grows. The recording runs in alternated
// rounds, writing each checkpoint on the recording thread or handing it to the checkpoint
// writer; the medians of the recording thread's time, their ratio and the load average close it.
#include "health/PerformanceRecorder.h"
#include "health/PerformanceSessionStore.h"
#include "health/SessionAnalysis.h"
#include "health/SessionCheckpointWriter.h"
#include "health/SessionJson.h"
#include "health/VitalsUpdate.h"
#include "process/DiagnosticsLog.h"

#include "support/BenchReport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace corbelan;

namespace {

// Updates are generated in advance and fed to a new PerformanceRecorder in each round, whose
// checkpoint callback times whichever write function that round supplies. record collects the
// times and the finished session in a RecordingRun, and main keeps the last run of each side. Both
// sides write through one store, and the queued side is flushed before its round ends so that its
// writes don't spill into the next. The last queued session is then encoded, saved and analysed
// once each.
double milliseconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Derives the readings from the tick alone, without randomness, so both sides record identical
// sessions and their times can be compared.
VitalsUpdate syntheticUpdate(const QDateTime &start, int tick)
{
    const double t = tick * 1.5;
    VitalsUpdate update;
    VitalsSample &sample = update.sample;
    sample.time = start.addMSecs(static_cast<qint64>(t * 1000));
    // Swings between 0.05 and 0.95. A full cycle takes 300 * 2π, about 1885 s, so two hours hold
    // nearly four of them.
    sample.cpu = 0.5 + 0.45 * std::sin(t / 300.0);
    // Pressure is at Warning for the first 20 of every 400 ticks, which is 30 s in every ten
    // minutes, so the session has recurring episodes and not one flat line.
    sample.memory = MemoryReading{17'179'869'184,
                                  9'000'000'000,
                                  2'000'000'000,
                                  1'000'000'000,
                                  3'000'000'000,
                                  static_cast<quint64>(tick) * 100'000,
                                  tick % 400 < 20 ? MemoryPressure::Warning : MemoryPressure::Normal};
    // The second value drops to 80 for 30 of every 600 ticks, or 45 s in each quarter of an hour,
    // while the level stays Nominal.
    sample.thermal = ThermalReading{ThermalLevel::Nominal, tick % 600 < 30 ? 80 : 100};
    // Reads the cpu value through its optional, so that has to be set first. The temperature
    // follows it from 61.5 to 88.5.
    sample.temperatures = {
        {QStringLiteral("TC0P"), QStringLiteral("CPU"), TemperatureReading::Kind::Cpu, 60 + 30 * *sample.cpu}};
    // The speed follows the processor too, from 1950 to 4650, and so stays inside the 1200 to 6000
    // given beside it.
    sample.fans = {{0, 1800 + 3000 * *sample.cpu, 1200, 6000, std::nullopt, true}};
    // A sawtooth that climbs from 0 to 49 million bytes per second and starts again every 50
    // ticks, or 75 s.
    sample.diskReadBytesPerSecond = 1e6 * (tick % 50);
    sample.diskWriteBytesPerSecond = 5e5;
    // Even ticks carry processes, which makes one snapshot every 3 s; odd ticks leave the field
    // unset. Ticks 0 to 4800 give 2401 snapshots.
    if (tick % 2 == 0) {
        ProcessSnapshot snapshot;
        // Shares fall as 90, 45, 30 and so on down to 11.25, so the list is already in descending
        // order.
        for (int index = 0; index < 8; ++index)
            snapshot.top.append({index + 100, QStringLiteral("Process %1").arg(index), 90.0 / (index + 1),
                                 static_cast<quint64>(200'000'000 + index * 10'000'000)});
        snapshot.measuredCPUPercent = 300;
        snapshot.allCPUPercent = 400 * *sample.cpu;
        update.processes = snapshot;
    }
    return update;
}

// The results of one round, with all times in milliseconds.
struct RecordingRun
{
    double recordingThread = 0; // the whole ingest loop, checkpoint calls included
    double checkpointTotal = 0; // inside the checkpoint callback only
    double checkpointWorst = 0;
    int checkpoints = 0;
    double drain = 0; // waiting for the writer after the last update
    PerformanceSession session;
};

// Plays one whole session into a new recorder. write is what a checkpoint does, and drain waits
// for whatever write left unfinished. The recorder's callback refers to the local run, so the
// recorder must not be used beyond this call.
RecordingRun record(const QDateTime &start, const PerformanceRecorder::Checkpoint &write,
                    const std::function<void()> &drain)
{
    RecordingRun run;
    PerformanceRecorder recorder(QStringLiteral("Benchmark"), SessionContext{{}, {}, {}, {}, {}, {}, {}, 8, 0, {}},
                                 start, 2, PerformanceRecorder::defaultLimit, 30,
                                 [&](const PerformanceSession &session) {
                                     // Covers the write call alone. On the queued side that is the
                                     // cost of handing the session over, not of putting it on
                                     // disk.
                                     QElapsedTimer call;
                                     call.start();
                                     write(session);
                                     const double spent = milliseconds(call);
                                     run.checkpointTotal += spent;
                                     run.checkpointWorst = std::max(run.checkpointWorst, spent);
                                     ++run.checkpoints;
                                 });
    // Built before the clock starts, so only the recording thread's work is timed.
    QList<VitalsUpdate> updates;
    // The bound is inclusive: 4801 updates, the last at 4800 * 1.5 = 7200 s, exactly two hours
    // after the start.
    for (int tick = 0; tick <= 4800; ++tick)
        updates.append(syntheticUpdate(start, tick));
    QElapsedTimer timer;
    timer.start();
    for (const VitalsUpdate &update : std::as_const(updates))
        if (!recorder.ingest(update))
            break;
    run.recordingThread = milliseconds(timer);
    // Restarting gives the wait a figure of its own, so it isn't counted as recording time. The
    // inline side passes an empty drain, which leaves this near zero.
    timer.restart();
    drain();
    run.drain = milliseconds(timer);
    run.session = recorder.finish(PerformanceSession::EndReason::TimeLimit, start.addSecs(7300));
    return run;
}

void print(const char *name, const RecordingRun &run)
{
    // The 4801 must change together with the loop bound in record. Multiplying by 1000 turns
    // milliseconds into microseconds, so 48.01 ms in all is 10 µs per update. The max keeps the
    // mean from dividing by zero when no checkpoint was made.
    std::printf("%s: recording thread %.1f ms in all (%.2f µs per update); %d checkpoint calls, mean %.2f ms, "
                "worst %.2f ms; waiting for the writer afterwards %.1f ms\n",
                name, run.recordingThread, run.recordingThread * 1000.0 / 4801.0, run.checkpoints,
                run.checkpointTotal / std::max(run.checkpoints, 1), run.checkpointWorst, run.drain);
}

} // namespace

int main()
{
    QTemporaryDir home;
    DiagnosticsLog log;
    auto store = std::make_shared<PerformanceSessionStore>(home.filePath(QStringLiteral("Sessions")), &log);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'740'000'000, Qt::UTC);

    // Both are overwritten by each round of their side, so the details printed later belong to the
    // last round, while the comparison uses the times from all of them.
    RecordingRun inline_;
    RecordingRun queued;
    const bench::Sides sides = bench::alternate(
        3,
        [&] {
            inline_ = record(
                start, [&](const PerformanceSession &session) { store->checkpoint(session); }, [] {});
            return inline_.recordingThread;
        },
        [&] {
            // Made anew for each round over the shared store. The flush passed as drain runs
            // inside record, before this local is destroyed.
            SessionCheckpointWriter writer(store);
            queued = record(
                start, [&](const PerformanceSession &session) { writer.submit(session); }, [&] { writer.flush(); });
            return queued.recordingThread;
        });
    // A reference into queued, not a copy, so queued must stay unchanged while the session is
    // measured below.
    const PerformanceSession &session = queued.session;

    QElapsedTimer timer;
    timer.start();
    const QByteArray checkpoint = encodeSession(session);
    const double encoding = milliseconds(timer);
    timer.restart();
    (void)store->save(session);
    const double saving = milliseconds(timer);
    timer.restart();
    const SessionAnalysis analysis = SessionAnalyzer::analyze(session);
    const double analysing = milliseconds(timer);

    std::printf("points %lld, process frames %lld, events %lld\n", static_cast<long long>(session.points.size()),
                static_cast<long long>(session.processes.size()), static_cast<long long>(session.events.size()));
    print("checkpoint on the recording thread", inline_);
    print("checkpoint writer", queued);
    // The inline round was passed to alternate first, so its times are in sides.ours. The printed
    // comparison names the checkpoint writer first, hence the swap; without it the two labels
    // would carry each other's times.
    bench::printComparison("recording thread, two hours of updates", "checkpoint writer", "checkpoint inline",
                           bench::Sides{sides.theirs, sides.ours}, "ms");
    std::printf("last checkpoint: encode %.1f ms, %.0f KiB\n", encoding,
                static_cast<double>(checkpoint.size()) / 1024.0);
    std::printf("save with index: %.1f ms\n", saving);
    std::printf("analysis: %.1f ms, %lld findings\n", analysing, static_cast<long long>(analysis.findings.size()));
    return 0;
}
