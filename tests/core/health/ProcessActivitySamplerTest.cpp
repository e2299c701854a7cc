#include "health/ProcessActivitySampler.h"
#include "health/ProcessNaming.h"
#include "platform/LinuxProcessTable.h"

#include "core/TestPrinters.h"
#include "core/platform/FakeSysTree.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace corbelan {
namespace {

constexpr quint64 kSecond = 1'000'000'000ULL;
// Half a second of processor time takes this long only when the machine starves the child.
constexpr std::chrono::seconds kBusyChildLimit{30};
constexpr quint64 kPage = 4096;

// A /proc tree with 100 ticks a second and pages of 4096 bytes, and a clock the test moves.
class FakeProcTree
{
public:
    explicit FakeProcTree(qsizetype keptDescriptorLimit = -1)
    {
        LinuxProcessTable::Options options;
        options.keptDescriptorLimit = keptDescriptorLimit;
        options.procRoot = m_tree.root();
        options.clock = [this] { return m_clock; };
        options.ticksPerSecond = 100;
        options.pageSize = 4096;
        m_table = std::make_shared<LinuxProcessTable>(options);
        host(0, 0);
    }

    void process(qint32 pid, const QString &name, quint64 ticks, quint64 start, quint64 pages)
    {
        writeStat(pid, name, ticks, start, pages, kUserFlags);
    }

    // A kernel thread: so flagged in its stat line, which says `ticks`, without memory, and with
    // `schedstat` (nanoseconds run, nanoseconds waiting, time slices).
    void kernelThread(qint32 pid, const QString &name, quint64 ticks, quint64 start, const QString &schedstat)
    {
        writeStat(pid, name, ticks, start, 0, kKernelThreadFlags);
        m_tree.file(QStringLiteral("%1/schedstat").arg(pid), schedstat);
    }

    void host(quint64 busy, quint64 idle)
    {
        m_tree.file(
            QStringLiteral("stat"),
            QStringLiteral("cpu  %1 0 0 %2 0 0 0 0 0 0\ncpu0 0 0 0 0\ncpu1 0 0 0 0\nintr 1").arg(busy).arg(idle));
    }

    // The kernel separates the arguments with zero bytes and adds no line break.
    void commandLine(qint32 pid, const QByteArray &arguments)
    {
        QFile file(m_tree.root() + QStringLiteral("/%1/cmdline").arg(pid));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(arguments);
    }

    // On procfs a descriptor kept open for an ended process reads nothing; emptied before removal,
    // a file kept open here reads nothing too.
    void remove(qint32 pid)
    {
        for (const char *kept : {"stat", "schedstat"}) {
            QFile file(m_tree.root() + QStringLiteral("/%1/%2").arg(pid).arg(QLatin1String(kept)));
            if (file.exists()) {
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            }
        }
        QDir(m_tree.root() + QStringLiteral("/%1").arg(pid)).removeRecursively();
    }
    void advance(quint64 nanoseconds) { m_clock += nanoseconds; }
    [[nodiscard]] std::shared_ptr<const ProcessTable> table() const { return m_table; }

private:
    // PF_RANDOMIZE for a program; PF_KTHREAD among those of a kernel thread.
    static constexpr quint64 kUserFlags = 0x00400000;
    static constexpr quint64 kKernelThreadFlags = 0x00208040;

    void writeStat(qint32 pid, const QString &name, quint64 ticks, quint64 start, quint64 pages, quint64 flags)
    {
        // Fields from the state on: state ppid pgrp session tty tpgid flags minflt cminflt majflt
        // cmajflt utime stime cutime cstime priority nice threads itrealvalue starttime vsize rss.
        m_tree.file(QStringLiteral("%1/stat").arg(pid),
                    QStringLiteral("%1 (%2) R 1 %1 %1 0 -1 %3 10 0 0 0 %4 %5 0 0 20 0 1 0 %6 123456 %7 "
                                   "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0")
                        .arg(pid)
                        .arg(name.left(15))
                        .arg(flags)
                        .arg(ticks - ticks / 4)
                        .arg(ticks / 4)
                        .arg(start)
                        .arg(pages));
        m_tree.file(QStringLiteral("%1/comm").arg(pid), name.left(15));
    }

    testing::FakeSysTree m_tree;
    quint64 m_clock = 1000 * kSecond;
    std::shared_ptr<LinuxProcessTable> m_table;
};

ProcessSnapshot sampled(ProcessActivitySampler &sampler, qint64 limit)
{
    const std::optional<ProcessSnapshot> snapshot = sampler.sample(QDateTime::currentDateTimeUtc(), limit);
    EXPECT_TRUE(snapshot.has_value());
    return snapshot.value_or(ProcessSnapshot{});
}

TEST(ProcessActivitySamplerTest, FirstCallPrimesThenMeasuresTheInterval)
{
    FakeProcTree proc;
    proc.process(10, QStringLiteral("Mail"), 1000, 500, 100);
    proc.process(11, QStringLiteral("Safari"), 3000, 600, 200);
    ProcessActivitySampler sampler(proc.table());

    const ProcessSnapshot first = sampled(sampler, 8);
    EXPECT_TRUE(first.top.isEmpty());
    EXPECT_EQ(first.measuredCount, 2);
    EXPECT_EQ(first.totalCount, 2);
    EXPECT_EQ(first.measuredCPUPercent, 0);
    EXPECT_EQ(first.allCPUPercent, std::nullopt);

    // Four seconds later Mail used 49 ticks (12.25 %, shown half away from zero) and Safari 200.
    proc.advance(4 * kSecond);
    proc.process(10, QStringLiteral("Mail"), 1049, 500, 100);
    proc.process(11, QStringLiteral("Safari"), 3200, 600, 200);
    proc.process(12, QStringLiteral("busy-newcomer"), 9000, 900, 50);
    proc.host(300, 500);
    const ProcessSnapshot second = sampled(sampler, 8);
    EXPECT_EQ(second.top, (QList<ProcessActivity>{{11, QStringLiteral("Safari"), 50.0, 200 * kPage},
                                                  {10, QStringLiteral("Mail"), 12.3, 100 * kPage},
                                                  {12, QStringLiteral("busy-newcomer"), 0.0, 50 * kPage}}));
    EXPECT_DOUBLE_EQ(second.measuredCPUPercent, 62.25);
    ASSERT_TRUE(second.allCPUPercent.has_value());
    EXPECT_DOUBLE_EQ(*second.allCPUPercent, 2 * (300.0 / 800.0) * 100);
}

TEST(ProcessActivitySamplerTest, AReusedIdentifierShowsIdleAndGetsItsNameAfresh)
{
    FakeProcTree proc;
    proc.process(20, QStringLiteral("backupd"), 100, 700, 10);
    ProcessActivitySampler sampler(proc.table());
    (void)sampled(sampler, 8);
    proc.advance(kSecond);
    proc.process(20, QStringLiteral("backupd"), 150, 700, 10);
    EXPECT_EQ(sampled(sampler, 8).top.value(0).name, QStringLiteral("backupd"));

    proc.advance(kSecond);
    proc.process(20, QStringLiteral("cloudd"), 900, 800, 10);
    EXPECT_EQ(sampled(sampler, 8).top, (QList<ProcessActivity>{{20, QStringLiteral("cloudd"), 0.0, 10 * kPage}}));
}

TEST(ProcessActivitySamplerTest, JoinsTheBusiestWithTheLargest)
{
    FakeProcTree proc;
    // Processor use grows with the identifier, memory shrinks with it: the two lists never meet.
    for (qint32 pid = 1; pid <= 20; ++pid)
        proc.process(pid, QStringLiteral("p%1").arg(pid), 0, quint64(pid), quint64(1000 - pid));
    ProcessActivitySampler sampler(proc.table());
    (void)sampled(sampler, 0);
    const struct
    {
        qint64 limit;
        qsizetype rows;
    } cases[] = {{0, 3}, {7, 10}, {8, 12}, {9, 13}, {10, 15}};
    quint64 ticks = 0;
    for (const auto &row : cases) {
        proc.advance(kSecond);
        ticks += 1;
        for (qint32 pid = 1; pid <= 20; ++pid)
            proc.process(pid, QStringLiteral("p%1").arg(pid), ticks * quint64(pid), quint64(pid), quint64(1000 - pid));
        const ProcessSnapshot snapshot = sampled(sampler, row.limit);
        EXPECT_EQ(snapshot.top.size(), row.rows) << "limit " << row.limit;
    }
    // With limit 0 only the three largest remain, ordered by processor use.
    proc.advance(kSecond);
    const QList<ProcessActivity> largest = sampled(sampler, 0).top;
    ASSERT_EQ(largest.size(), 3);
    EXPECT_EQ(largest.at(0).pid, 1);
    EXPECT_EQ(largest.at(2).pid, 3);
}

TEST(ProcessActivitySamplerTest, AProcessInBothListsIsListedOnce)
{
    FakeProcTree proc;
    for (qint32 pid = 1; pid <= 10; ++pid)
        proc.process(pid, QStringLiteral("p%1").arg(pid), 0, 1, quint64(pid));
    ProcessActivitySampler sampler(proc.table());
    (void)sampled(sampler, 8);
    proc.advance(kSecond);
    for (qint32 pid = 1; pid <= 10; ++pid)
        proc.process(pid, QStringLiteral("p%1").arg(pid), quint64(pid), 1, quint64(pid));
    const ProcessSnapshot snapshot = sampled(sampler, 8);
    // Busiest 3..10 and largest 7..10 overlap: eight rows, busiest first.
    ASSERT_EQ(snapshot.top.size(), 8);
    EXPECT_EQ(snapshot.top.first().pid, 10);
    EXPECT_EQ(snapshot.top.last().pid, 3);
}

TEST(ProcessActivitySamplerTest, AnUnreadableListChangesNothing)
{
    FakeProcTree proc;
    proc.process(5, QStringLiteral("mds"), 0, 1, 1);
    ProcessActivitySampler sampler(proc.table());
    (void)sampled(sampler, 8);
    proc.remove(5);
    proc.advance(kSecond);
    EXPECT_EQ(sampler.sample(QDateTime::currentDateTimeUtc(), 8), std::nullopt);
    proc.advance(kSecond);
    proc.process(5, QStringLiteral("mds"), 100, 1, 1);
    EXPECT_EQ(sampled(sampler, 8).top.value(0).cpuPercent, 50.0) << "measured from the last successful call";
}

// Processes listed in a set order, so equal figures have a known order to keep.
class ListedProcessTable final : public ProcessTable
{
public:
    bool processIds(QList<qint32> &into) const override
    {
        into = order;
        return !into.isEmpty();
    }
    std::optional<ProcessUsage> usage(qint32 pid) const override
    {
        if (unreadable.contains(pid) || !usages.contains(pid))
            return std::nullopt;
        return usages.value(pid);
    }
    std::optional<QString> name(qint32 pid) const override { return QStringLiteral("p%1").arg(pid); }
    std::optional<HostTicks> hostTicks() const override { return std::nullopt; }
    quint64 monotonicNanoseconds() const override { return clock; }

    QList<qint32> order;
    QHash<qint32, ProcessUsage> usages;
    QSet<qint32> unreadable;
    quint64 clock = kSecond;
};

// The rows a full stable sort of every process would choose: the `limit` busiest joined with the
// largest, equal figures in list order, then ordered by processor use and memory.
QList<qint32> chosenByFullSort(const QList<qint32> &order, const QHash<qint32, double> &cpu,
                               const QHash<qint32, quint64> &memory, qint64 limit)
{
    QList<qint32> byCPU = order;
    std::stable_sort(byCPU.begin(), byCPU.end(), [&](qint32 a, qint32 b) { return cpu.value(a) > cpu.value(b); });
    byCPU.resize(std::min<qsizetype>(byCPU.size(), limit));
    QList<qint32> byMemory = order;
    std::stable_sort(byMemory.begin(), byMemory.end(),
                     [&](qint32 a, qint32 b) { return memory.value(a) > memory.value(b); });
    byMemory.resize(std::min<qsizetype>(byMemory.size(), limit < 8 ? 3 : limit / 2));
    QList<qint32> merged = byCPU;
    for (const qint32 pid : std::as_const(byMemory)) {
        if (!merged.contains(pid))
            merged.append(pid);
    }
    std::stable_sort(merged.begin(), merged.end(), [&](qint32 a, qint32 b) {
        return cpu.value(a) != cpu.value(b) ? cpu.value(a) > cpu.value(b) : memory.value(a) > memory.value(b);
    });
    return merged;
}

// Only the first rows of each order are sorted; with many equal figures the choice and order must
// still be those of sorting every process.
TEST(ProcessActivitySamplerTest, ChoosesTheRowsAFullSortWould)
{
    const auto table = std::make_shared<ListedProcessTable>();
    // A shuffled list, so list order differs from identifier order; five levels of processor use
    // and memory make long runs of equal figures.
    constexpr qint32 kCount = 300;
    for (qint32 index = 0; index < kCount; ++index)
        table->order.append(1 + (index * 7919) % kCount);
    quint32 state = 12345;
    const auto nextLevel = [&state] {
        state = state * 1'103'515'245U + 12'345U;
        return quint64((state >> 16) % 5);
    };
    for (const qint32 pid : std::as_const(table->order))
        table->usages.insert(pid, {0, 1, nextLevel() * kPage});
    ProcessActivitySampler sampler(table);
    (void)sampled(sampler, 8);

    for (const qint64 limit : {0, 1, 7, 8, 9, 50, 299, 300, 400}) {
        table->clock += kSecond;
        QHash<qint32, double> cpu;
        QHash<qint32, quint64> memory;
        for (const qint32 pid : std::as_const(table->order)) {
            ProcessUsage &usage = table->usages[pid];
            const quint64 used = nextLevel() * kSecond / 10;
            usage.cpuNanoseconds += used;
            usage.memoryBytes = nextLevel() * kPage;
            cpu.insert(pid, double(used) / double(kSecond) * 100);
            memory.insert(pid, usage.memoryBytes);
        }
        QList<qint32> chosen;
        for (const ProcessActivity &row : sampled(sampler, limit).top)
            chosen.append(row.pid);
        EXPECT_EQ(chosen, chosenByFullSort(table->order, cpu, memory, limit)) << "limit " << limit;
    }
}

// The previous readings are kept between samples; a process missing from one sample is measured
// afresh when it comes back, not against the reading from before the gap.
TEST(ProcessActivitySamplerTest, AProcessMissingFromOneSampleComesBackAsNew)
{
    const auto table = std::make_shared<ListedProcessTable>();
    table->order = {3, 4};
    table->usages = {{3, {0, 1, kPage}}, {4, {0, 1, kPage}}};
    ProcessActivitySampler sampler(table);
    (void)sampled(sampler, 8);

    table->clock += kSecond;
    table->usages[3].cpuNanoseconds = kSecond / 2;
    table->unreadable = {4};
    const ProcessSnapshot gap = sampled(sampler, 8);
    EXPECT_EQ(gap.measuredCount, 1);
    EXPECT_EQ(gap.top, (QList<ProcessActivity>{{3, QStringLiteral("p3"), 50.0, kPage}}));

    table->clock += kSecond;
    table->usages[3].cpuNanoseconds = kSecond;
    table->usages[4].cpuNanoseconds = 2 * kSecond;
    table->unreadable.clear();
    EXPECT_EQ(sampled(sampler, 8).top,
              (QList<ProcessActivity>{{3, QStringLiteral("p3"), 50.0, kPage}, {4, QStringLiteral("p4"), 0.0, kPage}}));

    table->clock += kSecond;
    table->usages[4].cpuNanoseconds = 2 * kSecond + kSecond / 4;
    EXPECT_EQ(sampled(sampler, 8).top.value(0), (ProcessActivity{4, QStringLiteral("p4"), 25.0, kPage}));
}

TEST(LinuxProcessTableTest, TakesTheWholeNameFromTheFirstArgumentWhenCommWasCut)
{
    FakeProcTree proc;
    proc.process(7, QStringLiteral("com.apple.WebKit.Networking"), 0, 1, 1);
    proc.commandLine(7, QByteArray("/usr/libexec/com.apple.WebKit.Networking\0--type\0", 48));
    proc.process(8, QStringLiteral("sh"), 0, 1, 1);
    proc.process(9, QStringLiteral("a-very-long-daemon-name"), 0, 1, 1);
    proc.commandLine(9, QByteArray("something-else\0", 15));
    EXPECT_EQ(proc.table()->name(7), QStringLiteral("com.apple.WebKit.Networking"));
    EXPECT_EQ(proc.table()->name(8), QStringLiteral("sh"));
    EXPECT_EQ(proc.table()->name(9), QStringLiteral("a-very-long-dae"));
    EXPECT_EQ(proc.table()->name(99), std::nullopt);
}

TEST(ProcessNamingTest, CleansNames)
{
    const QString hundred(100, QLatin1Char('x'));
    const struct
    {
        QString name;
        QString cleaned;
    } cases[] = {
        {QStringLiteral("/Applications/Mail.app/Contents/MacOS/Mail"), QStringLiteral("Mail")},
        {QStringLiteral("a/b/"), QStringLiteral("b")},
        {QStringLiteral("///"), QStringLiteral("///")},
        {QString(), QStringLiteral("Unnamed process")},
        {QStringLiteral(" \t "), QStringLiteral("Unnamed process")},
        {hundred, hundred.left(64)},
        {QStringLiteral("Web\tContent"), QStringLiteral("WebContent")},
        {QStringLiteral("  Web Content\u200B "), QStringLiteral("Web Content")},
        {QStringLiteral("coreaudiod "), QStringLiteral("coreaudiod")},
    };
    for (const auto &row : cases)
        EXPECT_EQ(ProcessNaming::clean(row.name), row.cleaned) << row.name.toStdString();
}

// The usage reader keeps descriptors open between samples: whatever it keeps, each sample must
// read what a fresh open would, through a process ending, its identifier being taken again, and
// more processes than it may keep.
TEST(ProcessActivitySamplerTest, KeptDescriptorsGiveTheAnswerOfFreshReads)
{
    const struct
    {
        const char *name;
        qsizetype limit;
    } cases[] = {{"none kept", 0}, {"one kept", 1}, {"all kept", -1}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        FakeProcTree proc(row.limit);
        proc.process(30, QStringLiteral("indexer"), 100, 700, 10);
        proc.process(31, QStringLiteral("mds"), 100, 710, 20);
        ProcessActivitySampler sampler(proc.table());
        (void)sampled(sampler, 8);

        proc.advance(kSecond);
        proc.process(30, QStringLiteral("indexer"), 150, 700, 10);
        proc.process(31, QStringLiteral("mds"), 110, 710, 20);
        EXPECT_EQ(sampled(sampler, 8).top, (QList<ProcessActivity>{{30, QStringLiteral("indexer"), 50.0, 10 * kPage},
                                                                   {31, QStringLiteral("mds"), 10.0, 20 * kPage}}));

        // 30 ends and a new process takes its identifier between two samples.
        proc.remove(30);
        proc.advance(kSecond);
        proc.process(30, QStringLiteral("cloudd"), 900, 800, 5);
        proc.process(31, QStringLiteral("mds"), 130, 710, 20);
        const ProcessSnapshot reused = sampled(sampler, 8);
        EXPECT_EQ(reused.top, (QList<ProcessActivity>{{31, QStringLiteral("mds"), 20.0, 20 * kPage},
                                                      {30, QStringLiteral("cloudd"), 0.0, 5 * kPage}}));
        EXPECT_DOUBLE_EQ(reused.measuredCPUPercent, 20.0);

        proc.advance(kSecond);
        proc.process(30, QStringLiteral("cloudd"), 940, 800, 5);
        EXPECT_EQ(sampled(sampler, 8).top.value(0), (ProcessActivity{30, QStringLiteral("cloudd"), 40.0, 5 * kPage}));
    }
}

// A kernel thread's processor time comes from its schedstat, in nanoseconds, whether read afresh
// or kept; its stat line's ticks count only where the kernel keeps no scheduler statistics and
// writes "0 0 0". A kernel thread has no memory.
TEST(ProcessActivitySamplerTest, KernelThreadsTakeTheirTimeFromSchedstat)
{
    const struct
    {
        const char *name;
        qsizetype limit;
    } cases[] = {{"none kept", 0}, {"all kept", -1}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        FakeProcTree proc(row.limit);
        proc.kernelThread(2, QStringLiteral("kthreadd"), 7, 1, QStringLiteral("1000000000 5 40"));
        proc.kernelThread(3, QStringLiteral("rcu_preempt"), 7, 2, QStringLiteral("0 0 0"));
        EXPECT_EQ(proc.table()->usage(2), (ProcessUsage{kSecond, 1, 0}));
        EXPECT_EQ(proc.table()->usage(3), (ProcessUsage{70'000'000, 2, 0}));
        ProcessActivitySampler sampler(proc.table());
        (void)sampled(sampler, 8);

        // Ticks that say 893 % for kthreadd are not read; its schedstat says a quarter second.
        proc.advance(kSecond);
        proc.kernelThread(2, QStringLiteral("kthreadd"), 900, 1, QStringLiteral("1250000000 5 41"));
        proc.kernelThread(3, QStringLiteral("rcu_preempt"), 17, 2, QStringLiteral("0 0 0"));
        EXPECT_EQ(sampled(sampler, 8).top, (QList<ProcessActivity>{{2, QStringLiteral("kthreadd"), 25.0, 0},
                                                                   {3, QStringLiteral("rcu_preempt"), 10.0, 0}}));

        // The thread ends and a program takes its identifier: read from its stat line again.
        proc.remove(2);
        proc.advance(kSecond);
        proc.process(2, QStringLiteral("sshd"), 50, 900, 30);
        proc.kernelThread(3, QStringLiteral("rcu_preempt"), 17, 2, QStringLiteral("0 0 0"));
        EXPECT_EQ(sampled(sampler, 8).top, (QList<ProcessActivity>{{2, QStringLiteral("sshd"), 0.0, 30 * kPage},
                                                                   {3, QStringLiteral("rcu_preempt"), 0.0, 0}}));
    }
}

// On the real /proc: a descriptor kept for a process that ended reads nothing, and the reader lets
// go of every descriptor of ended processes, so none piles up over a long session.
TEST(LinuxProcessTableTest, TheReaderLetsGoOfEndedProcesses)
{
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
    };
    const LinuxProcessTable table;
    const std::unique_ptr<ProcessUsageReader> reader = table.usageReader();
    const qsizetype before = openDescriptors();
    QList<pid_t> children;
    for (int index = 0; index < 3; ++index) {
        const char *arguments[] = {"/bin/sleep", "60", nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, "/bin/sleep", nullptr, nullptr, const_cast<char **>(arguments), environ), 0);
        children.append(child);
    }
    QList<qint32> running;
    for (const pid_t child : std::as_const(children)) {
        running.append(child);
        const std::optional<ProcessUsage> usage = reader->usage(child);
        ASSERT_TRUE(usage.has_value());
        EXPECT_EQ(usage->startTime, table.usage(child).value_or(ProcessUsage{}).startTime);
    }
    reader->keepOnly(running);
    EXPECT_EQ(openDescriptors(), before + children.size()) << "one descriptor kept for each process";

    for (const pid_t child : std::as_const(children)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(reader->usage(children.first()), std::nullopt) << "an ended process reads nothing";
    reader->keepOnly({});
    EXPECT_EQ(openDescriptors(), before);
}

// A real busy process measured by the real sampler. The interval ends once the process itself
// has used half a second of processor time, so no clock decides the outcome. On a machine with
// other work the process gets less than a whole core, so the figure is checked against the share
// it really got, read around the two samples.
TEST(ProcessActivitySamplerTest, ABusyProcessShowsTheCoreShareItGot)
{
    const char *arguments[] = {"/bin/sh", "-c", "exec yes > /dev/null", nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char **>(arguments), environ), 0);
    const auto table = std::make_shared<LinuxProcessTable>();
    const auto cpuOfChild = [&] { return table->usage(child).value_or(ProcessUsage{}).cpuNanoseconds; };
    ProcessActivitySampler sampler(table);

    const quint64 cpuBefore = cpuOfChild();
    const quint64 clockBefore = table->monotonicNanoseconds();
    // Every process is listed, so a loaded machine (compilers above the child) cannot push it out.
    constexpr qint64 kEveryProcess = 1'000'000;
    (void)sampled(sampler, kEveryProcess);
    // Bounded: a child that dies, or gets no processor time at all, fails the test.
    const QDeadlineTimer deadline(kBusyChildLimit);
    while (cpuOfChild() < cpuBefore + kSecond / 2) {
        if (::waitpid(child, nullptr, WNOHANG) == child)
            FAIL() << "the busy process ended before it used half a second of processor time";
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            FAIL() << "the busy process got less than half a second of processor time in " << kBusyChildLimit.count()
                   << " s";
        }
        ::sched_yield();
    }
    const ProcessSnapshot snapshot = sampled(sampler, kEveryProcess);
    const double share = double(cpuOfChild() - cpuBefore) / double(table->monotonicNanoseconds() - clockBefore) * 100;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const auto found = std::find_if(snapshot.top.cbegin(), snapshot.top.cend(),
                                    [&](const ProcessActivity &row) { return row.pid == child; });
    ASSERT_NE(found, snapshot.top.cend());
    EXPECT_EQ(found->name, QStringLiteral("yes"));
    EXPECT_NEAR(found->cpuPercent, share, share * 0.2 + 2);
    EXPECT_LE(found->cpuPercent, 102.0) << "one thread keeps at most one core busy";
    ASSERT_TRUE(snapshot.allCPUPercent.has_value());
    EXPECT_GE(*snapshot.allCPUPercent, found->cpuPercent * 0.8);
    EXPECT_GE(snapshot.measuredCPUPercent, found->cpuPercent);
}

} // namespace
} // namespace corbelan
