// Runs the vitals sampler over this machine's system vitals source with the process list visible
// (fast samples every 1.5 s, processes every 3 s, slow readings every 20 s, limit 8) for a while,
// next to `top -b -d 1.5` for the same time, and prints the processor time each used, read from
// /proc/<pid>/stat, and their ratio.
// Usage: vitals_sampler_bench [seconds=60] [process interval in seconds=3]
//        vitals_sampler_bench breakdown   (processor time of each source call)
#include "health/SystemVitalsSource.h"
#include "health/VitalsSampler.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

using namespace corbelan;

namespace {

// User plus system time of a process, in seconds; -1 when it cannot be read.
double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // After the name: state is field 3, utime 14 and stime 15.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

double processCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time of one call of each source requirement, averaged.
void printBreakdown(SystemVitalsSource &source)
{
    const auto average = [](int calls, const std::function<void()> &call) {
        const double before = processCpuSeconds();
        for (int index = 0; index < calls; ++index)
            call();
        return (processCpuSeconds() - before) / calls * 1000;
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::printf("discover            %.3f ms\n", average(1, [&] { (void)source.discover(); }));
    std::printf("sampleFast          %.3f ms\n", average(50, [&] { (void)source.sampleFast(now); }));
    std::printf("sampleProcesses     %.3f ms\n", average(50, [&] { (void)source.sampleProcesses(now, 8); }));
    std::printf("sampleSlow          %.3f ms\n", average(10, [&] { (void)source.sampleSlow(now); }));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "breakdown") == 0) {
        SystemVitalsSource source(PlatformServices::system());
        printBreakdown(source);
        return 0;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;

    auto source = std::make_shared<SystemVitalsSource>(PlatformServices::system());
    VitalsSampler::Configuration configuration;
    configuration.fastInterval = 1.5;
    configuration.processInterval = argc > 2 ? std::atof(argv[2]) : 3.0;
    configuration.slowInterval = 20.0;
    configuration.processLimit = 8;
    configuration.historyCapacity = 120;
    VitalsSampler sampler(source, configuration);
    qint64 updates = 0;
    qint64 snapshots = 0;
    // Both programs' use from the first update on, when discovery and start-up are behind them.
    double selfAtFirst = -1;
    double topAtFirst = -1;
    QProcess top;
    sampler.setOnUpdate([&](const VitalsUpdate &update) {
        if (updates == 0) {
            selfAtFirst = cpuSeconds(::getpid());
            topAtFirst = cpuSeconds(top.processId());
        }
        ++updates;
        if (update.processes)
            ++snapshots;
    });

    top.setStandardOutputFile(QProcess::nullDevice());
    top.start(QStringLiteral("top"), {QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("1.5")});
    if (!top.waitForStarted(-1)) {
        std::fprintf(stderr, "could not start top\n");
        return 1;
    }
    const double selfBefore = cpuSeconds(::getpid());
    sampler.setDemand(VitalsSampler::Demand::visible(true));

    double selfUsed = 0;
    double topUsed = 0;
    double selfSteady = 0;
    double topSteady = 0;
    QTimer::singleShot(seconds * 1000, &application, [&] {
        sampler.setDemand(VitalsSampler::Demand::none());
        selfUsed = cpuSeconds(::getpid()) - selfBefore;
        topUsed = cpuSeconds(top.processId());
        selfSteady = selfUsed + selfBefore - selfAtFirst;
        topSteady = topUsed - topAtFirst;
        application.quit();
    });
    application.exec();
    top.kill();
    top.waitForFinished(-1);

    std::printf("duration            %d s, processes every %.1f s\n", seconds, configuration.processInterval);
    std::printf("sampler updates     %lld (%lld with processes)\n", static_cast<long long>(updates),
                static_cast<long long>(snapshots));
    std::printf("sampler CPU         %.3f s\n", selfUsed);
    std::printf("top -b -d 1.5 CPU   %.3f s\n", topUsed);
    if (topUsed > 0)
        std::printf("ratio sampler/top   %.3f\n", selfUsed / topUsed);
    std::printf("after the first update: sampler %.3f s, top %.3f s", selfSteady, topSteady);
    if (topSteady > 0)
        std::printf(", ratio %.3f", selfSteady / topSteady);
    std::printf("\n");
    return 0;
}
