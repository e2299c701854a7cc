#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corbelan {

// What one process has used since it started.
struct ProcessUsage
{
    // User plus system processor time.
    quint64 cpuNanoseconds = 0;
    // When the process started, in the table's own units; tells a reused identifier apart.
    quint64 startTime = 0;
    quint64 memoryBytes = 0;

    bool operator==(const ProcessUsage &) const = default;
};

// The machine-wide processor tick totals over all logical processors.
struct HostTicks
{
    quint64 busy = 0;
    quint64 total = 0;
    qint64 cores = 0;

    bool operator==(const HostTicks &) const = default;
};

// Reads the usage of the same processes again and again for one owner, keeping what makes the
// next read cheaper. Not synchronised: one caller at a time.
class ProcessUsageReader
{
public:
    virtual ~ProcessUsageReader() = default;

    // As ProcessTable::usage. A process that ended, and any process that took its identifier
    // since, is never answered from what was kept for the one before.
    [[nodiscard]] virtual std::optional<ProcessUsage> usage(qint32 pid) = 0;
    // Lets go of what is kept for every process not in `running`.
    virtual void keepOnly(const QList<qint32> &running) = 0;
};

// The processes of this computer. Queries keep no state; `processIds` fills a caller's buffer so a
// sampler can reuse it from call to call.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;

    // Every process identifier now running, written into `into` (cleared first); false when the
    // list cannot be read.
    [[nodiscard]] virtual bool processIds(QList<qint32> &into) const = 0;
    // nullopt for a process that has ended or cannot be read.
    [[nodiscard]] virtual std::optional<ProcessUsage> usage(qint32 pid) const = 0;
    // A reader for sampling the same processes repeatedly; it must not outlive the table. This
    // one keeps nothing and asks `usage` each time.
    [[nodiscard]] virtual std::unique_ptr<ProcessUsageReader> usageReader() const;
    // The process's own name, uncleaned; nullopt when it cannot be read.
    [[nodiscard]] virtual std::optional<QString> name(qint32 pid) const = 0;
    [[nodiscard]] virtual std::optional<HostTicks> hostTicks() const = 0;
    // A clock that never goes back, in nanoseconds.
    [[nodiscard]] virtual quint64 monotonicNanoseconds() const = 0;
};

} // namespace corbelan
