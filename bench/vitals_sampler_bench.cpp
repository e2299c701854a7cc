// Runs the vitals sampler over this machine's system vitals source with the process list visible
// (fast samples every 1.5 s, processes every 3 s, slow readings every 20 s, limit 8) side by side
// with `top -b -d 1.5`, in rounds of equal length, and prints the processor time each used per
// round: the median of each side, the ratio of medians and the load average. Processor time is
// read in nanoseconds (the process's CPU clock), so short rounds still measure.
//
// Where the sampler's time goes is measured inside that same run: every reading the source asks
// of the platform's readers is timed on the sampler's thread as the source calls it, at the
// program's cadence and with the caches a tick finds 1.5 s after the last one. A loop calling the
// same readers back to back finds them warm and measures a fraction of what a tick costs.
// Usage: vitals_sampler_bench [seconds=120] [rounds=4] [process interval in seconds=3]
#include "health/SystemVitalsSource.h"
#include "health/VitalsSampler.h"
#include "platform/GraphicsAccelerators.h"
#include "platform/ProcessTable.h"
#include "platform/SystemStatistics.h"

#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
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

double threadCpuSeconds()
{
    return secondsOfClock(CLOCK_THREAD_CPUTIME_ID);
}

// The readings the breakdown tells apart, in the order it prints them.
enum class Reading {
    ProcessorTicks,
    Memory,
    Disks,
    Network,
    Thermal,
    Graphics,
    ProcessList,
    ProcessUsage,
    ProcessNames,
    HostTicks,
};
constexpr std::array<const char *, 10> kReadingNames = {
    "/proc/stat per core",
    "memory (/proc/meminfo, pressure)",
    "disks (/proc/diskstats)",
    "network (/proc/net/dev)",
    "thermal (zones, throttle counters)",
    "graphics (/sys/class/drm)",
    "list (/proc)",
    "every <pid>/stat, with the table",
    "names (<pid>/comm)",
    "host ticks (/proc/stat)",
};

struct Total
{
    int calls = 0;
    double seconds = 0;
    // For the process pass: how many processes it read.
    qint64 items = 0;
};

// Processor time of each reading, added up on the sampler's thread. Each timed call costs two
// reads of the thread's clock, which are counted so the report can say what timing itself took.
class ReadingTimes
{
public:
    template <typename Call> std::invoke_result_t<Call> timed(Reading reading, Call call)
    {
        const double before = threadCpuSeconds();
        auto result = call();
        add(reading, threadCpuSeconds() - before);
        return result;
    }

    void add(Reading reading, double seconds, qint64 items = 0)
    {
        const std::lock_guard guard(m_lock);
        Total &total = m_totals[std::size_t(reading)];
        ++total.calls;
        total.seconds += seconds;
        total.items += items;
    }

    // Called on the main thread when the rounds start; a reading in flight may land on either side.
    void reset()
    {
        const std::lock_guard guard(m_lock);
        m_totals = {};
    }

    [[nodiscard]] std::array<Total, kReadingNames.size()> totals() const
    {
        const std::lock_guard guard(m_lock);
        return m_totals;
    }

private:
    mutable std::mutex m_lock;
    std::array<Total, kReadingNames.size()> m_totals{};
};

class TimedStatistics final : public SystemStatistics
{
public:
    TimedStatistics(std::shared_ptr<const SystemStatistics> real, std::shared_ptr<ReadingTimes> times)
        : m_real(std::move(real))
        , m_times(std::move(times))
    {
    }

    std::optional<QList<ProcessorTicks>> processorTicks() const override
    {
        return m_times->timed(Reading::ProcessorTicks, [&] { return m_real->processorTicks(); });
    }
    std::optional<MemoryReading> memory() const override
    {
        return m_times->timed(Reading::Memory, [&] { return m_real->memory(); });
    }
    std::optional<QList<DeviceCounters>> diskCounters() const override
    {
        return m_times->timed(Reading::Disks, [&] { return m_real->diskCounters(); });
    }
    std::optional<QList<DeviceCounters>> networkCounters() const override
    {
        return m_times->timed(Reading::Network, [&] { return m_real->networkCounters(); });
    }
    std::optional<QString> processorBrand() const override { return m_real->processorBrand(); }
    bool isAppleSilicon() const override { return m_real->isAppleSilicon(); }
    std::optional<ThermalReading> thermal() const override
    {
        return m_times->timed(Reading::Thermal, [&] { return m_real->thermal(); });
    }

private:
    std::shared_ptr<const SystemStatistics> m_real;
    std::shared_ptr<ReadingTimes> m_times;
};

class TimedGraphics final : public GraphicsAccelerators
{
public:
    TimedGraphics(std::shared_ptr<const GraphicsAccelerators> real, std::shared_ptr<ReadingTimes> times)
        : m_real(std::move(real))
        , m_times(std::move(times))
    {
    }

    QList<AcceleratorStatistics> statistics() const override
    {
        return m_times->timed(Reading::Graphics, [&] { return m_real->statistics(); });
    }

private:
    std::shared_ptr<const GraphicsAccelerators> m_real;
    std::shared_ptr<ReadingTimes> m_times;
};

// Times a whole pass over the processes, from its first read to the sampler letting go of the
// ended ones, rather than each read: a clock read per process would add to what it measures.
class TimedUsageReader final : public ProcessUsageReader
{
public:
    TimedUsageReader(std::unique_ptr<ProcessUsageReader> real, std::shared_ptr<ReadingTimes> times)
        : m_real(std::move(real))
        , m_times(std::move(times))
    {
    }

    std::optional<ProcessUsage> usage(qint32 pid) override
    {
        if (m_reads++ == 0)
            m_passStart = threadCpuSeconds();
        return m_real->usage(pid);
    }

    void keepOnly(const QList<qint32> &running) override
    {
        m_real->keepOnly(running);
        if (m_reads > 0)
            m_times->add(Reading::ProcessUsage, threadCpuSeconds() - m_passStart, m_reads);
        m_reads = 0;
    }

private:
    std::unique_ptr<ProcessUsageReader> m_real;
    std::shared_ptr<ReadingTimes> m_times;
    qint64 m_reads = 0;
    double m_passStart = 0;
};

class TimedProcessTable final : public ProcessTable
{
public:
    TimedProcessTable(std::shared_ptr<const ProcessTable> real, std::shared_ptr<ReadingTimes> times)
        : m_real(std::move(real))
        , m_times(std::move(times))
    {
    }

    bool processIds(QList<qint32> &into) const override
    {
        return m_times->timed(Reading::ProcessList, [&] { return m_real->processIds(into); });
    }
    std::optional<ProcessUsage> usage(qint32 pid) const override { return m_real->usage(pid); }
    std::unique_ptr<ProcessUsageReader> usageReader() const override
    {
        return std::make_unique<TimedUsageReader>(m_real->usageReader(), m_times);
    }
    std::optional<QString> name(qint32 pid) const override
    {
        return m_times->timed(Reading::ProcessNames, [&] { return m_real->name(pid); });
    }
    std::optional<HostTicks> hostTicks() const override
    {
        return m_times->timed(Reading::HostTicks, [&] { return m_real->hostTicks(); });
    }
    quint64 monotonicNanoseconds() const override { return m_real->monotonicNanoseconds(); }

private:
    std::shared_ptr<const ProcessTable> m_real;
    std::shared_ptr<ReadingTimes> m_times;
};

// The system's readers with the ones a tick uses timed.
PlatformServices timedPlatform(const std::shared_ptr<ReadingTimes> &times)
{
    PlatformServices platform = PlatformServices::system();
    platform.systemStatistics = std::make_shared<TimedStatistics>(platform.systemStatistics, times);
    platform.graphics = std::make_shared<TimedGraphics>(platform.graphics, times);
    platform.processes = std::make_shared<TimedProcessTable>(platform.processes, times);
    return platform;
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
        m_thread = ::gettid();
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

    // The sampler's thread, known once discovery ran on it.
    [[nodiscard]] pid_t thread() const { return m_thread; }

    // Clears the totals; called on the main thread between ticks, so a tick in flight may land
    // on either side.
    void reset()
    {
        const std::lock_guard guard(m_lock);
        m_fast = m_slow = m_processes = {};
    }

    // The calls' totals: discovery, sampleFast, sampleProcesses and sampleSlow.
    [[nodiscard]] std::array<Total, 4> totals() const
    {
        const std::lock_guard guard(m_lock);
        return {m_discover, m_fast, m_processes, m_slow};
    }

private:
    template <typename Call> std::invoke_result_t<Call> timed(Total &total, Call call)
    {
        const double before = threadCpuSeconds();
        auto result = call();
        const double spent = threadCpuSeconds() - before;
        const std::lock_guard guard(m_lock);
        ++total.calls;
        total.seconds += spent;
        return result;
    }

    SystemVitalsSource m_source;
    mutable std::mutex m_lock;
    std::atomic<pid_t> m_thread = 0;
    Total m_discover;
    Total m_fast;
    Total m_slow;
    Total m_processes;
};

// Processor seconds of one of this process's threads from /proc/self/task/<tid>/schedstat, the
// same count the thread's own clock reads; 0 when it cannot be read.
double threadSeconds(pid_t thread)
{
    QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(thread));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
}

// Processor seconds of each of this process's threads by name and id.
QMap<QString, double> threadSeconds()
{
    QMap<QString, double> seconds;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        seconds[QString::fromUtf8(comm.readAll().trimmed()) + QLatin1Char(' ') + task] += threadSeconds(task.toInt());
    }
    return seconds;
}

// Processor time of one read of the thread's clock, in seconds.
double clockReadSeconds()
{
    constexpr int kReads = 2000;
    const double before = threadCpuSeconds();
    for (int read = 1; read < kReads; ++read)
        (void)threadCpuSeconds();
    return (threadCpuSeconds() - before) / kReads;
}

// Everything measured in the rounds, for the report; the totals are taken when the last round ends,
// together with the sampler thread's time.
struct RunFigures
{
    int seconds = 0;
    int rounds = 0;
    double processInterval = 0;
    qint64 updates = 0;
    qint64 snapshots = 0;
    double samplerThreadSeconds = 0;
    std::array<Total, 4> calls{};
    std::array<Total, kReadingNames.size()> readings{};
    QMap<QString, double> threadsAtFirst;
    double clockRead = 0;
    bench::Sides sides;
};

void printLine(const char *what, const Total &total, double runSeconds)
{
    const double perCall = total.calls > 0 ? total.seconds / total.calls * 1000 : 0.0;
    std::printf("    %-36s %4d calls %8.3f ms per call %8.2f ms per minute\n", what, total.calls, perCall,
                total.seconds / runSeconds * 60 * 1000);
}

// Where the sampler thread's time went: each source call, the readings inside it, what the source
// did besides its readings, and the thread's time outside the source's calls.
void printBreakdown(const RunFigures &run)
{
    const auto runSeconds = double(run.seconds);
    const auto reading = [&run](Reading which) { return run.readings.at(std::size_t(which)); };
    const auto sumOf = [&reading](std::initializer_list<Reading> readings) {
        Total sum;
        for (const Reading which : readings) {
            sum.seconds += reading(which).seconds;
            sum.calls += reading(which).calls;
        }
        return sum;
    };
    const auto printCall = [&](const char *what, const Total &call, std::initializer_list<Reading> readings) {
        printLine(what, call, runSeconds);
        for (const Reading which : readings)
            printLine(kReadingNames.at(std::size_t(which)), reading(which), runSeconds);
        if (readings.size() > 0)
            printLine("the source's own work besides these", {call.calls, call.seconds - sumOf(readings).seconds},
                      runSeconds);
    };

    const std::initializer_list<Reading> fastReadings = {Reading::ProcessorTicks, Reading::Memory,  Reading::Disks,
                                                         Reading::Network,        Reading::Thermal, Reading::Graphics};
    const std::initializer_list<Reading> processReadings = {Reading::ProcessList, Reading::ProcessUsage,
                                                            Reading::ProcessNames, Reading::HostTicks};
    const Total &fast = run.calls[1];
    const Total &processes = run.calls[2];
    const Total &slow = run.calls[3];
    std::printf("where the sampler thread's time went in the rounds, measured on that thread:\n");
    printCall("sampleFast", fast, fastReadings);
    printCall("sampleProcesses", processes, processReadings);
    const Total pass = reading(Reading::ProcessUsage);
    if (pass.items > 0)
        std::printf("    %-36s %.1f processes a pass, %.2f us each\n", "", double(pass.items) / pass.calls,
                    pass.seconds / double(pass.items) * 1e6);
    printCall("sampleSlow", slow, {});
    const double inCalls = fast.seconds + processes.seconds + slow.seconds;
    // Per tick: the thread wakes once a tick.
    printLine("the thread outside the source's calls", {fast.calls, run.samplerThreadSeconds - inCalls}, runSeconds);
    // Two clock reads for every timed call, inside the source's calls and around them.
    const int timedCalls =
        sumOf(fastReadings).calls + sumOf(processReadings).calls + fast.calls + processes.calls + slow.calls;
    std::printf("  timing these took about %d clock reads of %.2f us, %.2f ms per minute\n", 2 * timedCalls,
                run.clockRead * 1e6, 2 * timedCalls * run.clockRead / runSeconds * 60 * 1000);
}

// The counts, the breakdown, each thread's time in the rounds and the comparison with top.
void printRun(const RunFigures &run)
{
    std::printf("%d s in %d rounds, processes every %.1f s: %lld updates, %lld with processes\n", run.seconds,
                run.rounds, run.processInterval, static_cast<long long>(run.updates),
                static_cast<long long>(run.snapshots));
    std::printf("discovery before the rounds: %.3f ms\n", run.calls[0].seconds * 1000);
    printBreakdown(run);
    std::printf("each thread's processor time in the rounds:\n");
    const QMap<QString, double> threadsAtEnd = threadSeconds();
    for (auto thread = threadsAtEnd.cbegin(); thread != threadsAtEnd.cend(); ++thread)
        std::printf("  %-28s %.3f s\n", qPrintable(thread.key()),
                    thread.value() - run.threadsAtFirst.value(thread.key()));
    double self = 0;
    double other = 0;
    for (std::size_t round = 0; round < run.sides.ours.size(); ++round) {
        self += run.sides.ours[round];
        other += run.sides.theirs[round];
    }
    std::printf("whole run: sampler %.3f s, top %.3f s, ratio %.3f\n", self, other, other > 0 ? self / other : 0.0);
    bench::printComparison("vitals sampler CPU per round", "sampler", "top -b -d 1.5", run.sides, "s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    RunFigures run;
    run.seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    run.rounds = argc > 2 ? std::atoi(argv[2]) : 4;
    if (run.seconds < 1 || run.rounds < 1) {
        std::fprintf(stderr, "usage: %s [seconds>=1] [rounds>=1] [process interval]\n", argv[0]);
        return 2;
    }
    run.clockRead = clockReadSeconds();

    const auto times = std::make_shared<ReadingTimes>();
    auto source = std::make_shared<TimedSource>(timedPlatform(times));
    VitalsSampler::Configuration configuration;
    configuration.fastInterval = 1.5;
    configuration.processInterval = argc > 3 ? std::atof(argv[3]) : 3.0;
    configuration.slowInterval = 20.0;
    configuration.processLimit = 8;
    configuration.historyCapacity = 120;
    run.processInterval = configuration.processInterval;
    VitalsSampler sampler(source, configuration);

    QProcess top;
    top.setStandardOutputFile(QProcess::nullDevice());
    top.start(QStringLiteral("top"), {QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("1.5")});
    if (!top.waitForStarted(-1)) {
        std::fprintf(stderr, "could not start top\n");
        return 1;
    }

    // Rounds start at the first update, when discovery and both programs' start-up are behind.
    run.sides.arrangement = "side by side";
    double selfAtRound = 0;
    double topAtRound = 0;
    double samplerThreadAtFirst = 0;
    QTimer roundTimer;
    roundTimer.setInterval(run.seconds * 1000 / run.rounds);
    QObject::connect(&roundTimer, &QTimer::timeout, &application, [&] {
        const double self = ownCpuSeconds();
        const double other = cpuSecondsOf(top.processId());
        run.sides.ours.push_back(self - selfAtRound);
        run.sides.theirs.push_back(other - topAtRound);
        selfAtRound = self;
        topAtRound = other;
        if (int(run.sides.ours.size()) == run.rounds) {
            roundTimer.stop();
            run.samplerThreadSeconds = threadSeconds(source->thread()) - samplerThreadAtFirst;
            run.calls = source->totals();
            run.readings = times->totals();
            sampler.setDemand(VitalsSampler::Demand::none());
            application.quit();
        }
    });
    sampler.setOnUpdate([&](const VitalsUpdate &update) {
        if (run.updates++ == 0) {
            selfAtRound = ownCpuSeconds();
            topAtRound = cpuSecondsOf(top.processId());
            source->reset();
            times->reset();
            run.threadsAtFirst = threadSeconds();
            samplerThreadAtFirst = threadSeconds(source->thread());
            roundTimer.start();
        }
        if (update.processes)
            ++run.snapshots;
    });
    sampler.setDemand(VitalsSampler::Demand::visible(true));
    application.exec();
    top.kill();
    top.waitForFinished(-1);

    printRun(run);
    return 0;
}
