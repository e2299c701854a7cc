/*
 * Turns successive counter readings into processor percentages and picks the processes to show. A
 * call takes the process list, compares the usage of its processes with the readings kept from the
 * call before, drops what was not read this time, and then ranks and names the chosen rows. The
 * first successful call has nothing to compare with, so it stores its readings and returns the two
 * counts without rows or percentages.
 */
#include "health/ProcessActivitySampler.h"

#include "health/ProcessNaming.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace corbelan {

namespace {

// Below this limit the memory list keeps three rows, from it on half the limit.
constexpr qint64 kHalfLimitFrom = 8;
constexpr qint64 kSmallMemoryCount = 3;

double roundedToTenth(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

// The reader comes from m_table, not from the parameter, which is already moved from; this relies
// on m_table being declared first.
ProcessActivitySampler::ProcessActivitySampler(std::shared_ptr<const ProcessTable> table)
    : m_table(std::move(table))
    , m_reader(m_table->usageReader())
{
}

std::optional<ProcessSnapshot> ProcessActivitySampler::sample(const QDateTime &now, qint64 limit)
{
    return sample(now, limit, m_table->hostTicks());
}

std::optional<ProcessSnapshot> ProcessActivitySampler::sample(const QDateTime &, qint64 limit,
                                                              const std::optional<HostTicks> &host)
{
    if (!m_table->processIds(m_pidBuffer) || m_pidBuffer.isEmpty())
        return std::nullopt;
    const quint64 clock = m_table->monotonicNanoseconds();
    // 0 means there is no usable interval; the loop then leaves the processes at 0 percent instead
    // of dividing by it.
    const quint64 elapsed = m_hasPrevious && clock > m_previousTime ? clock - m_previousTime : 0;

    // The previous readings are updated in place; a process not read this time is dropped after
    // the loop, so one that is read again later counts as new.
    ++m_round;
    m_previous.reserve(m_pidBuffer.size());
    m_rows.clear();
    m_rows.reserve(m_pidBuffer.size());
    double measured = 0;
    for (const qint32 pid : std::as_const(m_pidBuffer)) {
        if (pid <= 0)
            continue;
        const std::optional<ProcessUsage> usage = m_reader->usage(pid);
        if (!usage)
            continue;
        // Percent of one core: 3,000,000,000 ns of processor time in 2,000,000,000 ns elapsed
        // gives 150.
        double cpu = 0;
        auto before = m_previous.find(pid);
        // A new process, a reused identifier and a counter that went back all count as idle.
        if (before == m_previous.end())
            before = m_previous.insert(pid, {});
        else if (elapsed != 0 && before->startTime == usage->startTime
                 && usage->cpuNanoseconds >= before->cpuNanoseconds)
            cpu = double(usage->cpuNanoseconds - before->cpuNanoseconds) / double(elapsed) * 100;
        *before = {usage->cpuNanoseconds, usage->startTime, m_round};
        m_rows.append({pid, cpu, usage->memoryBytes, usage->startTime, m_rows.size()});
        measured += cpu;
    }

    m_reader->keepOnly(m_pidBuffer);
    for (auto it = m_previous.begin(); it != m_previous.end();) {
        if (it->round == m_round)
            ++it;
        else
            it = m_previous.erase(it);
    }
    const bool first = !m_hasPrevious;
    // A call that failed to get the list returned earlier, so clock and counters stay in step and
    // the next interval spans the gap.
    m_previousTime = clock;
    m_hasPrevious = true;
    // Runs after m_previous is pruned: a name stays only while its process was read this time with
    // the same start time.
    for (auto it = m_names.begin(); it != m_names.end();) {
        const auto current = m_previous.constFind(it.key());
        if (current == m_previous.cend() || current->startTime != it->start)
            it = m_names.erase(it);
        else
            ++it;
    }

    ProcessSnapshot snapshot;
    snapshot.measuredCount = m_rows.size();
    snapshot.totalCount = m_pidBuffer.size();
    // An absent host reading is stored too, so it leaves the share out of this snapshot and the
    // next. Storing comes before the first-call return to give the second call its baseline.
    const std::optional<HostTicks> before = m_previousHost;
    m_previousHost = host;
    if (first)
        return snapshot;
    snapshot.measuredCPUPercent = measured;
    // With 8 cores, 200 more busy ticks out of 800 more in total give 8 * 0.25 * 100 = 200
    // percent. Counters that went back or stood still in total give no value.
    if (host && before && host->cores > 0 && host->busy >= before->busy && host->total > before->total)
        snapshot.allCPUPercent =
            double(host->cores) * (double(host->busy - before->busy) / double(host->total - before->total)) * 100;
    for (const Row &row : selectRows(m_rows, limit))
        snapshot.top.append({row.pid, name(row.pid, row.start), roundedToTenth(row.cpu), row.memory});
    return snapshot;
}

// Joins the two orders without duplicates, so the result can exceed the limit: 10 gives 10 rows by
// processor and 5 by memory, 10 to 15 together; 5 gives 5 and 3.
QList<ProcessActivitySampler::Row> ProcessActivitySampler::selectRows(const QList<Row> &rows, qint64 limit)
{
    // Only the first few of each order are needed. Equal values keep the list's order, as a
    // stable sort would, so the same processes are chosen whichever way the sort goes.
    const auto top = [&rows](qint64 count, auto before) {
        QList<Row> chosen(std::min<qsizetype>(rows.size(), qsizetype(std::max<qint64>(count, 0))));
        std::partial_sort_copy(rows.cbegin(), rows.cend(), chosen.begin(), chosen.end(),
                               [&before](const Row &a, const Row &b) {
                                   if (before(a, b))
                                       return true;
                                   return !before(b, a) && a.position < b.position;
                               });
        return chosen;
    };
    const QList<Row> byCPU = top(limit, [](const Row &a, const Row &b) { return a.cpu > b.cpu; });
    const QList<Row> byMemory = top(limit < kHalfLimitFrom ? kSmallMemoryCount : limit / 2,
                                    [](const Row &a, const Row &b) { return a.memory > b.memory; });

    QList<Row> merged = byCPU;
    QSet<qint32> listed;
    for (const Row &row : std::as_const(byCPU))
        listed.insert(row.pid);
    for (const Row &row : std::as_const(byMemory)) {
        if (!listed.contains(row.pid)) {
            listed.insert(row.pid);
            merged.append(row);
        }
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Row &a, const Row &b) { return a.cpu != b.cpu ? a.cpu > b.cpu : a.memory > b.memory; });
    return merged;
}

// The start time must match as well, so a reused pid does not get the old name. The fallback
// "Process 123" is cached like a real name and stays as long as the entry does.
QString ProcessActivitySampler::name(qint32 pid, quint64 start)
{
    if (const auto cached = m_names.constFind(pid); cached != m_names.cend() && cached->start == start)
        return cached->name;
    const std::optional<QString> raw = m_table->name(pid);
    const QString name = raw ? ProcessNaming::clean(*raw) : QStringLiteral("Process ") + QString::number(pid);
    m_names.insert(pid, {start, name});
    return name;
}

} // namespace corbelan
