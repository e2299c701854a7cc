// Runs the vitals sampler over this machine's system vitals source with the process list visible
// (fast samples every 1.5 s, processes every 3 s, slow readings every 20 s, limit 8) side by side
// with `top -b -d 1.5`, in rounds of equal length, and prints the processor time each used per
// round: the median of each side, the ratio of medians and the load average. Processor time is
// read in nanoseconds (the process's CPU clock), so short rounds still measure.
//
// Where the sampler's time goes is measured inside a run too, on the sampler's thread at the
// program's cadence and with the caches a tick finds 1.5 s after the last one: a loop calling the
// same readers back to back finds them warm and measures a fraction of what a tick costs. Every run
// times the source's calls; a breakdown run also times every reading the source asks of the
// platform's readers. Those clock reads are system calls that add to the sampler's side, so the
// comparison with top comes from a run without them.
// Usage: vitals_sampler_bench [seconds=120] [rounds=4] [process interval in seconds=3]
//        vitals_sampler_bench breakdown [seconds=60]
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

// Processor time of each reading, added up on the sampler's thread. The readings of one source
// call are kept apart until the call ends and then counted with it, so the totals never hold a
// call's readings without the call.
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

    // On the sampler's thread.
    void add(Reading reading, double seconds, qint64 items = 0)
    {
        Total &total = m_pending[std::size_t(reading)];
        ++total.calls;
        total.seconds += seconds;
        total.items += items;
    }

    // On the sampler's thread, when a source call ends.
    void commit()
    {
        const std::lock_guard guard(m_lock);
        for (std::size_t index = 0; index < m_totals.size(); ++index) {
            m_totals[index].calls += m_pending[index].calls;
            m_totals[index].seconds += m_pending[index].seconds;
            m_totals[index].items += m_pending[index].items;
        }
        m_pending = {};
    }

    // On the main thread when the rounds start.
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
    // Touched only on the sampler's thread.
    std::array<Total, kReadingNames.size()> m_pending{};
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

// The system source with each call's processor time added up on the sampler's thread, and the
// thread's time between one call's end and the next call's start: its wake-ups, its event loop and
// the hand-over of each update to the main thread.
class TimedSource final : public VitalsSource
{
public:
    // The calls' totals, in this order.
    enum Call { Discover, Fast, Processes, Slow, Between };

    TimedSource(const PlatformServices &platform, std::shared_ptr<ReadingTimes> times)
        : m_source(platform)
        , m_times(std::move(times))
    {
    }

    SensorInventory discover() override
    {
        return timed(Discover, [&] { return m_source.discover(); });
    }
    VitalsSample sampleFast(const QDateTime &now) override
    {
        return timed(Fast, [&] { return m_source.sampleFast(now); });
    }
    SlowVitals sampleSlow(const QDateTime &now) override
    {
        return timed(Slow, [&] { return m_source.sampleSlow(now); });
    }
    std::optional<ProcessSnapshot> sampleProcesses(const QDateTime &now, qint64 limit) override
    {
        return timed(Processes, [&] { return m_source.sampleProcesses(now, limit); });
    }

    // Clears the totals but discovery's, and the readings'; called on the main thread when the
    // rounds start. A call in flight counts on the side where it ends.
    void reset()
    {
        const std::lock_guard guard(m_lock);
        m_totals = {m_totals[Discover]};
        m_times->reset();
    }

    [[nodiscard]] std::array<Total, 5> totals() const
    {
        const std::lock_guard guard(m_lock);
        return m_totals;
    }

private:
    template <typename Work> std::invoke_result_t<Work> timed(Call call, Work work)
    {
        const double before = threadCpuSeconds();
        auto result = work();
        const double after = threadCpuSeconds();
        const std::lock_guard guard(m_lock);
        if (m_lastEnd > 0) {
            ++m_totals[Between].calls;
            m_totals[Between].seconds += before - m_lastEnd;
        }
        m_lastEnd = after;
        ++m_totals[call].calls;
        m_totals[call].seconds += after - before;
        m_times->commit();
        return result;
    }

    SystemVitalsSource m_source;
    std::shared_ptr<ReadingTimes> m_times;
    mutable std::mutex m_lock;
    std::array<Total, 5> m_totals{};
    // The thread's clock when the last call ended.
    double m_lastEnd = 0;
};

// Processor seconds of each of this process's threads by name and id.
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
    std::array<Total, 5> calls{};
    bool readingsTimed = false;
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
        if (!run.readingsTimed)
            return;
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
    const Total &fast = run.calls[TimedSource::Fast];
    const Total &processes = run.calls[TimedSource::Processes];
    const Total &slow = run.calls[TimedSource::Slow];
    std::printf("where the sampler thread's time went in the rounds, measured on that thread%s:\n",
                run.readingsTimed ? "" : " (each reading: breakdown)");
    printCall("sampleFast", fast, fastReadings);
    printCall("sampleProcesses", processes, processReadings);
    const Total pass = reading(Reading::ProcessUsage);
    if (pass.items > 0)
        std::printf("    %-36s %.1f processes a pass, %.2f us each\n", "", double(pass.items) / pass.calls,
                    pass.seconds / double(pass.items) * 1e6);
    printCall("sampleSlow", slow, {});
    // Counted per tick: the thread wakes once a tick.
    printLine("between the source's calls", {fast.calls, run.calls[TimedSource::Between].seconds}, runSeconds);
    // Two clock reads for every timed call, inside the source's calls and around them.
    int timedCalls = fast.calls + processes.calls + slow.calls;
    if (run.readingsTimed)
        timedCalls += sumOf(fastReadings).calls + sumOf(processReadings).calls;
    std::printf("  timing these took about %d clock reads of %.2f us, %.2f ms per minute\n", 2 * timedCalls,
                run.clockRead * 1e6, 2 * timedCalls * run.clockRead / runSeconds * 60 * 1000);
}

// The counts, the breakdown, each thread's time in the rounds and the comparison with top.
void printRun(const RunFigures &run)
{
    std::printf("%d s in %d rounds, processes every %.1f s: %lld updates, %lld with processes\n", run.seconds,
                run.rounds, run.processInterval, static_cast<long long>(run.updates),
                static_cast<long long>(run.snapshots));
    std::printf("discovery before the rounds: %.3f ms\n", run.calls[TimedSource::Discover].seconds * 1000);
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
    bench::printComparison(run.readingsTimed ? "vitals sampler CPU, each reading timed"
                                             : "vitals sampler CPU per round",
                           "sampler", "top -b -d 1.5", run.sides, "s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    RunFigures run;
    run.readingsTimed = argc > 1 && qstrcmp(argv[1], "breakdown") == 0;
    const int firstNumber = run.readingsTimed ? 2 : 1;
    run.seconds = argc > firstNumber ? std::atoi(argv[firstNumber]) : (run.readingsTimed ? 60 : 120);
    run.rounds = run.readingsTimed ? 1 : argc > 2 ? std::atoi(argv[2]) : 4;
    if (run.seconds < 1 || run.rounds < 1) {
        std::fprintf(stderr, "usage: %s [seconds>=1] [rounds>=1] [process interval] | breakdown [seconds>=1]\n",
                     argv[0]);
        return 2;
    }
    run.clockRead = clockReadSeconds();

    const auto times = std::make_shared<ReadingTimes>();
    auto source =
        std::make_shared<TimedSource>(run.readingsTimed ? timedPlatform(times) : PlatformServices::system(), times);
    VitalsSampler::Configuration configuration;
    configuration.fastInterval = 1.5;
    configuration.processInterval = !run.readingsTimed && argc > 3 ? std::atof(argv[3]) : 3.0;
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
            run.threadsAtFirst = threadSeconds();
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
