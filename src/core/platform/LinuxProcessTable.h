#pragma once

#include "platform/ProcessTable.h"

#include <functional>
#include <mutex>

#include <dirent.h>

namespace corbelan {

// Reads the numeric folders of /proc: processor time, start time and resident memory from
// <pid>/stat (a kernel thread's processor time from <pid>/schedstat, in nanoseconds), the name from
// <pid>/comm (or the first argument of <pid>/cmdline where the kernel cut comm short), the host's
// ticks from /proc/stat. Start times are clock ticks since boot.
//
// Its usage reader keeps each process's <pid>/stat (a kernel thread's schedstat) open and reads it
// again from the start: procfs binds the descriptor to the process, not to its number, so once the
// process has ended the read fails and the number is looked up afresh; a start time other than the
// one kept also makes it look afresh. Descriptors are close-on-exec and bounded, so tools the
// program starts inherit none and the program keeps room for its own files. The listing of the
// root stays open too and is rewound for each list.
class LinuxProcessTable final : public ProcessTable
{
public:
    struct Options
    {
        QString procRoot = QStringLiteral("/proc");
        // CLOCK_MONOTONIC when empty.
        std::function<quint64()> clock;
        // The system's own values when 0.
        qint64 ticksPerSecond = 0;
        qint64 pageSize = 0;
        // How many descriptors a usage reader keeps open; when negative, a quarter of the
        // process's open-file limit and at most 512.
        qsizetype keptDescriptorLimit = -1;
    };

    LinuxProcessTable();
    explicit LinuxProcessTable(Options options);
    ~LinuxProcessTable() override;
    LinuxProcessTable(const LinuxProcessTable &) = delete;
    LinuxProcessTable &operator=(const LinuxProcessTable &) = delete;

    [[nodiscard]] bool processIds(QList<qint32> &into) const override;
    [[nodiscard]] std::optional<ProcessUsage> usage(qint32 pid) const override;
    [[nodiscard]] std::unique_ptr<ProcessUsageReader> usageReader() const override;
    [[nodiscard]] std::optional<QString> name(qint32 pid) const override;
    [[nodiscard]] std::optional<HostTicks> hostTicks() const override;
    [[nodiscard]] quint64 monotonicNanoseconds() const override;

private:
    Options m_options;
    QByteArray m_procRootBytes;
    int m_procFolder = -1;
    // The listing of the root, kept open and read again from its start; listings take turns.
    mutable std::mutex m_listingLock;
    mutable DIR *m_listing = nullptr;
};

} // namespace corbelan
