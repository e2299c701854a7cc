// Runs the vitals sampler over this machine's system vitals source with the process list visible
// (fast samples every 1.5 s, processes every 3 s, slow readings every 20 s, limit 8) side by side
// with `top -b -d 1.5`, in rounds of equal length, and prints the processor time each used per
// round: the median of each side, the ratio of medians and the load average. Processor time is
// read in nanoseconds (the process's CPU clock), so short rounds still measure.
// Usage: vitals_sampler_bench [seconds=120] [rounds=4] [process interval in seconds=3]
//        vitals_sampler_bench breakdown   (processor time of each reading, and per second)
#include "health/SystemVitalsSource.h"
#include "health/VitalsSampler.h"
#include "platform/GraphicsAccelerators.h"
#include "platform/ProcessTable.h"
#include "platform/SystemStatistics.h"

#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <type_traits>
#include <unistd.h>

using namespace corbelan;

namespace {

double secondsOfClock(clockid_t clock)
{
    timespec now{};
    if (::clock_gettime(clock, &now) != 0)
        return -1;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// User plus system time of another process, in seconds; -1 when it cannot be read.
double cpuSecondsOf(qint64 pid)
{
    clockid_t clock{};
    if (::clock_getcpuclockid(pid_t(pid), &clock) != 0)
        return -1;
    return secondsOfClock(clock);
}

double ownCpuSeconds()
{
    return secondsOfClock(CLOCK_PROCESS_CPUTIME_ID);
}

// Milliseconds of this thread's processor time one call of `call` takes, averaged over `calls`.
double millisecondsPerCall(int calls, const std::function<void()> &call)
{
    const double before = secondsOfClock(CLOCK_THREAD_CPUTIME_ID);
    for (int index = 0; index < calls; ++index)
        call();
    return (secondsOfClock(CLOCK_THREAD_CPUTIME_ID) - before) / calls * 1000;
}

void printPart(const char *what, double milliseconds, double everySeconds = 0)
{
    if (everySeconds > 0)
        std::printf("  %-34s %8.3f ms   %7.3f ms per second\n", what, milliseconds, milliseconds / everySeconds);
    else
        std::printf("  %-34s %8.3f ms\n", what, milliseconds);
}

// The same processes as `real`, read once and answered from memory with growing processor time,
// so the sampler's own work (its table of readings, choosing the top rows) shows without the reads.
class InMemoryProcessTable final : public ProcessTable
{
public:
    explicit InMemoryProcessTable(const ProcessTable &real)
    {
        (void)real.processIds(m_pids);
        for (const qint32 pid : std::as_const(m_pids))
            m_usages.insert(pid, real.usage(pid).value_or(ProcessUsage{}));
    }

    bool processIds(QList<qint32> &into) const override
    {
        into = m_pids;
        // Each listing starts a new interval in which every process used a little more.
        m_clock += 1'000'000'000;
        for (auto usage = m_usages.begin(); usage != m_usages.end(); ++usage)
            usage->cpuNanoseconds += quint64(usage.key() % 97) * 100'000;
        return true;
    }
    std::optional<ProcessUsage> usage(qint32 pid) const override { return m_usages.value(pid); }
    std::optional<QString> name(qint32 pid) const override { return QString::number(pid); }
    std::optional<HostTicks> hostTicks() const override { return std::nullopt; }
    quint64 monotonicNanoseconds() const override { return m_clock; }

private:
    QList<qint32> m_pids;
    mutable QHash<qint32, ProcessUsage> m_usages;
    mutable quint64 m_clock = 0;
};

// Where a sample's processor time goes: each reading of the fast sample, each step of the process
// snapshot, and what the whole calls cost at the health screens' cadence.
void printBreakdown(const PlatformServices &platform)
{
    constexpr double kFast = 1.5;
    constexpr double kProcesses = 3.0;
    constexpr double kSlow = 20.0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const SystemStatistics &statistics = *platform.systemStatistics;
    std::printf("fast sample, its readings:\n");
    printPart("/proc/stat per core", millisecondsPerCall(200, [&] { (void)statistics.processorTicks(); }), kFast);
    printPart("memory (/proc/meminfo, pressure)", millisecondsPerCall(200, [&] { (void)statistics.memory(); }), kFast);
    printPart("disks (/proc/diskstats, /sys/block)", millisecondsPerCall(200, [&] { (void)statistics.diskCounters(); }),
              kFast);
    printPart("network (/proc/net/dev)", millisecondsPerCall(200, [&] { (void)statistics.networkCounters(); }), kFast);
    printPart("thermal", millisecondsPerCall(200, [&] { (void)statistics.thermal(); }), kFast);
    printPart("graphics (/sys/class/drm)", millisecondsPerCall(200, [&] { (void)platform.graphics->statistics(); }),
              kFast);

    const ProcessTable &table = *platform.processes;
    QList<qint32> pids;
    (void)table.processIds(pids);
    std::printf("process snapshot of %lld processes, its steps:\n", static_cast<long long>(pids.size()));
    printPart("list (/proc)", millisecondsPerCall(50, [&] { (void)table.processIds(pids); }));
    printPart("host ticks (/proc/stat)", millisecondsPerCall(50, [&] { (void)table.hostTicks(); }));
    printPart("every <pid>/stat, opened each time", millisecondsPerCall(20, [&] {
                  for (const qint32 pid : std::as_const(pids))
                      (void)table.usage(pid);
              }));
    const std::unique_ptr<ProcessUsageReader> reader = table.usageReader();
    const double firstRead = millisecondsPerCall(1, [&] {
        for (const qint32 pid : std::as_const(pids))
            (void)reader->usage(pid);
    });
    printPart("every <pid>/stat, first reader pass", firstRead);
    printPart("every <pid>/stat, reader kept open", millisecondsPerCall(20, [&] {
                  for (const qint32 pid : std::as_const(pids))
                      (void)reader->usage(pid);
                  reader->keepOnly(pids);
              }));
    printPart("names of 8 (<pid>/comm)", millisecondsPerCall(20, [&] {
                  for (qsizetype index = 0; index < std::min<qsizetype>(8, pids.size()); ++index)
                      (void)table.name(pids.at(index));
              }));

    ProcessActivitySampler inMemory(std::make_shared<InMemoryProcessTable>(table));
    (void)inMemory.sample(now, 8, std::nullopt);
    printPart("sampler's own work, reads in memory",
              millisecondsPerCall(2000, [&] { (void)inMemory.sample(now, 8, std::nullopt); }));

    SystemVitalsSource source(platform);
    (void)source.discover();
    std::printf("whole calls of the vitals source:\n");
    const double fast = millisecondsPerCall(200, [&] { (void)source.sampleFast(now); });
    const double processes = millisecondsPerCall(50, [&] { (void)source.sampleProcesses(now, 8); });
    const double slow = millisecondsPerCall(10, [&] { (void)source.sampleSlow(now); });
    const double processTick = millisecondsPerCall(50, [&] {
        (void)source.sampleFast(now);
        (void)source.sampleProcesses(now, 8);
    });
    printPart("sampleFast, every 1.5 s", fast, kFast);
    printPart("sampleProcesses, every 3 s", processes, kProcesses);
    printPart("sampleSlow, every 20 s", slow, kSlow);
    printPart("a process tick, fast then processes", processTick);
    std::printf("  %-34s %8s      %7.3f ms per second\n", "together", "",
                fast / kFast + processes / kProcesses + slow / kSlow);
    std::printf("load %s\n", qPrintable(bench::loadAverage()));
}

// The system source with each call's processor time added up, on the sampler's thread.
class TimedSource final : public VitalsSource
{
public:
    explicit TimedSource(const PlatformServices &platform)
        : m_source(platform)
    {
    }

    SensorInventory discover() override
    {
        return timed(m_discover, [&] { return m_source.discover(); });
    }
    VitalsSample sampleFast(const QDateTime &now) override
    {
        return timed(m_fast, [&] { return m_source.sampleFast(now); });
    }
    SlowVitals sampleSlow(const QDateTime &now) override
    {
        return timed(m_slow, [&] { return m_source.sampleSlow(now); });
    }
    std::optional<ProcessSnapshot> sampleProcesses(const QDateTime &now, qint64 limit) override
    {
        return timed(m_processes, [&] { return m_source.sampleProcesses(now, limit); });
    }

    // Clears the totals; called on the main thread while the sampler is stopped or between
    // ticks, so a tick in flight may land in either side.
    void reset()
    {
        const std::lock_guard guard(m_lock);
        m_fast = m_slow = m_processes = {};
    }

    void print() const
    {
        const std::lock_guard guard(m_lock);
        const auto line = [](const char *what, const Total &total) {
            std::printf("  %-28s %4d calls  %.3f s  %.3f ms per call\n", what, total.calls, total.seconds,
                        total.calls > 0 ? total.seconds / total.calls * 1000 : 0.0);
        };
        line("discover", m_discover);
        line("sampleFast", m_fast);
        line("sampleProcesses", m_processes);
        line("sampleSlow", m_slow);
    }

private:
    struct Total
    {
        int calls = 0;
        double seconds = 0;
    };

    template <typename Call> std::invoke_result_t<Call> timed(Total &total, Call call)
    {
        const double before = secondsOfClock(CLOCK_THREAD_CPUTIME_ID);
        auto result = call();
        const double spent = secondsOfClock(CLOCK_THREAD_CPUTIME_ID) - before;
        const std::lock_guard guard(m_lock);
        ++total.calls;
        total.seconds += spent;
        return result;
    }

    SystemVitalsSource m_source;
    mutable std::mutex m_lock;
    Total m_discover;
    Total m_fast;
    Total m_slow;
    Total m_processes;
};

// Processor seconds of each of this process's threads by name, from /proc/self/task.
QMap<QString, double> threadSeconds()
{
    QMap<QString, double> seconds;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        seconds[QString::fromUtf8(comm.readAll().trimmed()) + QLatin1Char(' ') + task] +=
            schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

// The counts, the source's calls, each thread's time in the rounds and the comparison with top.
void printRun(int seconds, int rounds, double processInterval, qint64 updates, qint64 snapshots,
              const TimedSource &source, const QMap<QString, double> &threadsAtFirst, const bench::Sides &sides)
{
    std::printf("%d s in %d rounds, processes every %.1f s: %lld updates, %lld with processes\n", seconds, rounds,
                processInterval, static_cast<long long>(updates), static_cast<long long>(snapshots));
    std::printf("the source's calls (the discovery before the rounds, the rest in them):\n");
    source.print();
    std::printf("each thread's processor time in the rounds:\n");
    const QMap<QString, double> threadsAtEnd = threadSeconds();
    for (auto thread = threadsAtEnd.cbegin(); thread != threadsAtEnd.cend(); ++thread)
        std::printf("  %-28s %.3f s\n", qPrintable(thread.key()), thread.value() - threadsAtFirst.value(thread.key()));
    double self = 0;
    double other = 0;
    for (std::size_t round = 0; round < sides.ours.size(); ++round) {
        self += sides.ours[round];
        other += sides.theirs[round];
    }
    std::printf("whole run: sampler %.3f s, top %.3f s, ratio %.3f\n", self, other, other > 0 ? self / other : 0.0);
    bench::printComparison("vitals sampler CPU per round", "sampler", "top -b -d 1.5", sides, "s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "breakdown") == 0) {
        printBreakdown(PlatformServices::system());
        return 0;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 4;
    if (seconds < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [seconds>=1] [rounds>=1] [process interval] | breakdown\n", argv[0]);
        return 2;
    }

    auto source = std::make_shared<TimedSource>(PlatformServices::system());
    VitalsSampler::Configuration configuration;
    configuration.fastInterval = 1.5;
    configuration.processInterval = argc > 3 ? std::atof(argv[3]) : 3.0;
    configuration.slowInterval = 20.0;
    configuration.processLimit = 8;
    configuration.historyCapacity = 120;
    VitalsSampler sampler(source, configuration);

    QProcess top;
    top.setStandardOutputFile(QProcess::nullDevice());
    top.start(QStringLiteral("top"), {QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("1.5")});
    if (!top.waitForStarted(-1)) {
        std::fprintf(stderr, "could not start top\n");
        return 1;
    }

    // Rounds start at the first update, when discovery and both programs' start-up are behind.
    bench::Sides sides;
    sides.arrangement = "side by side";
    qint64 updates = 0;
    qint64 snapshots = 0;
    double selfAtRound = 0;
    double topAtRound = 0;
    QMap<QString, double> threadsAtFirst;
    QTimer roundTimer;
    roundTimer.setInterval(seconds * 1000 / rounds);
    QObject::connect(&roundTimer, &QTimer::timeout, &application, [&] {
        const double self = ownCpuSeconds();
        const double other = cpuSecondsOf(top.processId());
        sides.ours.push_back(self - selfAtRound);
        sides.theirs.push_back(other - topAtRound);
        selfAtRound = self;
        topAtRound = other;
        if (int(sides.ours.size()) == rounds) {
            roundTimer.stop();
            sampler.setDemand(VitalsSampler::Demand::none());
            application.quit();
        }
    });
    sampler.setOnUpdate([&](const VitalsUpdate &update) {
        if (updates++ == 0) {
            selfAtRound = ownCpuSeconds();
            topAtRound = cpuSecondsOf(top.processId());
            source->reset();
            threadsAtFirst = threadSeconds();
            roundTimer.start();
        }
        if (update.processes)
            ++snapshots;
    });
    sampler.setDemand(VitalsSampler::Demand::visible(true));
    application.exec();
    top.kill();
    top.waitForFinished(-1);

    printRun(seconds, rounds, configuration.processInterval, updates, snapshots, *source, threadsAtFirst, sides);
    return 0;
}
