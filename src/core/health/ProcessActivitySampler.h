#pragma once

#include "health/ProcessSnapshot.h"
#include "platform/ProcessTable.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <optional>

namespace corbelan {

// Tells which processes are busy: each call measures every readable process's processor time
// since the previous successful call and lists the busiest joined with the largest by memory.
// Every process is read on every call: the total of the measured processes counts each one, and a
// process idle until now may be the busiest next. The table's usage reader keeps what it can
// between calls. Holds state without a lock: call it from one serial queue.
class ProcessActivitySampler final
{
public:
    explicit ProcessActivitySampler(std::shared_ptr<const ProcessTable> table);

    // The first call only records counters and gives an empty list. `now` is not used: the
    // interval comes from the table's monotonic clock. Absent when the process list cannot be
    // read; nothing of the sampler's state changes then.
    [[nodiscard]] std::optional<ProcessSnapshot> sample(const QDateTime &now, qint64 limit);
    // As above with the host's ticks read by the caller, who has just read them for its own use;
    // nullopt leaves the processor share of the whole computer out.
    [[nodiscard]] std::optional<ProcessSnapshot> sample(const QDateTime &now, qint64 limit,
                                                        const std::optional<HostTicks> &host);

private:
    struct Previous
    {
        quint64 cpuNanoseconds = 0;
        quint64 startTime = 0;
        // The sample that last read it.
        quint64 round = 0;
    };
    struct CachedName
    {
        quint64 start = 0;
        QString name;
    };
    struct Row
    {
        qint32 pid = 0;
        double cpu = 0;
        quint64 memory = 0;
        quint64 start = 0;
        // Where the process came in the list, which orders equal values.
        qsizetype position = 0;
    };

    [[nodiscard]] QString name(qint32 pid, quint64 start);
    [[nodiscard]] static QList<Row> selectRows(const QList<Row> &rows, qint64 limit);

    std::shared_ptr<const ProcessTable> m_table;
    // Declared after the table, which it must not outlive.
    std::unique_ptr<ProcessUsageReader> m_reader;
    // Kept across samples and updated in place, so a sample allocates no new table.
    QHash<qint32, Previous> m_previous;
    quint64 m_round = 0;
    QList<Row> m_rows;
    quint64 m_previousTime = 0;
    bool m_hasPrevious = false;
    QHash<qint32, CachedName> m_names;
    QList<qint32> m_pidBuffer;
    std::optional<HostTicks> m_previousHost;
};

} // namespace corbelan
