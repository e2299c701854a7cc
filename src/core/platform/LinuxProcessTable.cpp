#include "platform/LinuxProcessTable.h"

#include "platform/KernelFiles.h"

#include <QFile>
#include <QHash>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace corbelan {
namespace {

// The kernel cuts comm at 15 bytes.
constexpr int kCommLength = 15;

quint64 fieldNumber(const char *&cursor, const char *end)
{
    while (cursor < end && *cursor == ' ')
        ++cursor;
    quint64 value = 0;
    const std::from_chars_result result = std::from_chars(cursor, end, value);
    // Negative fields (priority, nice) do not parse as unsigned; skip them whole.
    cursor = result.ptr;
    while (cursor < end && *cursor != ' ' && *cursor != '\n')
        ++cursor;
    return value;
}

// Moves `cursor` past the next field without reading it.
void skipField(const char *&cursor, const char *end)
{
    while (cursor < end && *cursor == ' ')
        ++cursor;
    while (cursor < end && *cursor != ' ' && *cursor != '\n')
        ++cursor;
}

// "<pid>/<file>" into `path`, which holds at least 32 characters; `file` is "stat", "comm" or "cmdline".
void pidPath(qint32 pid, const char *file, char *path)
{
    const std::to_chars_result written = std::to_chars(path, path + 20, pid);
    *written.ptr = '/';
    std::memcpy(written.ptr + 1, file, std::strlen(file) + 1);
}

struct StatUnits
{
    quint64 ticksPerSecond = 1;
    quint64 pageSize = 1;
};

// A stat line is a few hundred bytes; the name in it is at most 64.
constexpr qsizetype kStatCapacity = 1024;

// The kernel marks its own threads with this flag in the ninth field of their stat line.
constexpr quint64 kKernelThreadFlag = 0x00200000;

// What a process's stat line tells.
struct StatLine
{
    ProcessUsage usage;
    bool kernelThread = false;
};

std::optional<StatLine> parseStat(const char *begin, qsizetype length, StatUnits units)
{
    if (length <= 0)
        return std::nullopt;
    const char *end = begin + length;
    // The name in parentheses may itself hold spaces and parentheses; the fields follow the last ')'.
    const auto *close = static_cast<const char *>(::memrchr(begin, ')', size_t(length)));
    if (!close)
        return std::nullopt;
    const char *cursor = close + 1;
    // After the name: state (field 3) ... flags (9), utime (14), stime (15), starttime (22),
    // rss (24); only those are read.
    quint64 fields[25] = {};
    for (int field = 3; field <= 24 && cursor < end; ++field) {
        if (field == 9 || field == 14 || field == 15 || field == 22 || field == 24)
            fields[field] = fieldNumber(cursor, end);
        else
            skipField(cursor, end);
    }
    const quint64 ticks = fields[14] + fields[15];
    const quint64 perSecond = units.ticksPerSecond;
    StatLine line;
    line.usage.cpuNanoseconds = ticks / perSecond * 1'000'000'000ULL + ticks % perSecond * 1'000'000'000ULL / perSecond;
    line.usage.startTime = fields[22];
    line.usage.memoryBytes = fields[24] * units.pageSize;
    line.kernelThread = (fields[9] & kKernelThreadFlag) != 0;
    return line;
}

// The nanoseconds a task has run, the first of the three numbers of its schedstat; nothing when
// the kernel keeps no scheduler statistics (it then writes "0 0 0": the task ran no time slices).
std::optional<quint64> readSchedstat(int descriptor)
{
    std::array<char, 96> buffer;
    const qsizetype length = readKernelLineFromStart(descriptor, buffer.data(), buffer.size());
    if (length <= 0)
        return std::nullopt;
    const char *cursor = buffer.data();
    const char *const end = cursor + length;
    const quint64 ran = fieldNumber(cursor, end);
    skipField(cursor, end);
    const quint64 slices = fieldNumber(cursor, end);
    if (slices == 0)
        return std::nullopt;
    return ran;
}

// A process read afresh by its identifier: its usage, and the descriptor that reads it again (or
// -1), which the caller owns. A kernel thread's processor time comes from its schedstat, which the
// kernel writes without the work of a whole stat line (kernel threads are many, and their names
// are made up on every read); it has no memory, and its start never changes, so the stat line
// read first gives that. Where schedstat tells nothing, the stat line serves as for any process.
struct FreshRead
{
    std::optional<ProcessUsage> usage;
    int descriptor = -1;
    bool kernelThread = false;
};

FreshRead readFresh(int folder, qint32 pid, StatUnits units)
{
    std::array<char, 32> path{};
    pidPath(pid, "stat", path.data());
    const int stat = ::openat(folder, path.data(), O_RDONLY | O_CLOEXEC);
    if (stat < 0)
        return {};
    std::array<char, kStatCapacity> buffer;
    const std::optional<StatLine> line =
        parseStat(buffer.data(), readKernelLineFromStart(stat, buffer.data(), kStatCapacity), units);
    if (!line) {
        ::close(stat);
        return {};
    }
    if (line->kernelThread) {
        pidPath(pid, "schedstat", path.data());
        const int schedstat = ::openat(folder, path.data(), O_RDONLY | O_CLOEXEC);
        if (const std::optional<quint64> ran = schedstat >= 0 ? readSchedstat(schedstat) : std::nullopt) {
            ::close(stat);
            return {ProcessUsage{*ran, line->usage.startTime, 0}, schedstat, true};
        }
        if (schedstat >= 0)
            ::close(schedstat);
    }
    return {line->usage, stat, false};
}

StatUnits unitsOf(const LinuxProcessTable::Options &options)
{
    return {quint64(options.ticksPerSecond), quint64(options.pageSize)};
}

// Keeps each process's stat file open between samples; see the class comment of LinuxProcessTable.
class KeptStatReader final : public ProcessUsageReader
{
public:
    KeptStatReader(int procFolder, StatUnits units, qsizetype limit)
        : m_folder(procFolder >= 0 ? ::fcntl(procFolder, F_DUPFD_CLOEXEC, 0) : -1)
        , m_units(units)
        , m_limit(limit)
    {
    }

    ~KeptStatReader() override
    {
        for (const Kept &kept : std::as_const(m_kept))
            ::close(kept.descriptor);
        if (m_folder >= 0)
            ::close(m_folder);
    }

    KeptStatReader(const KeptStatReader &) = delete;
    KeptStatReader &operator=(const KeptStatReader &) = delete;

    std::optional<ProcessUsage> usage(qint32 pid) override
    {
        if (const auto kept = m_kept.find(pid); kept != m_kept.end()) {
            if (const std::optional<ProcessUsage> usage = readAgain(*kept))
                return usage;
            // The process ended (procfs then answers ESRCH) or this is not the one kept for.
            ::close(kept->descriptor);
            m_kept.erase(kept);
        }
        if (m_folder < 0)
            return std::nullopt;
        const FreshRead fresh = readFresh(m_folder, pid, m_units);
        if (fresh.usage && m_kept.size() < m_limit)
            m_kept.insert(pid, {fresh.descriptor, fresh.usage->startTime, fresh.kernelThread, m_round});
        else if (fresh.descriptor >= 0)
            ::close(fresh.descriptor);
        return fresh.usage;
    }

    void keepOnly(const QList<qint32> &running) override
    {
        if (m_kept.isEmpty())
            return;
        ++m_round;
        for (const qint32 pid : running) {
            if (const auto kept = m_kept.find(pid); kept != m_kept.end())
                kept->round = m_round;
        }
        for (auto kept = m_kept.begin(); kept != m_kept.end();) {
            if (kept->round == m_round) {
                ++kept;
                continue;
            }
            ::close(kept->descriptor);
            kept = m_kept.erase(kept);
        }
    }

private:
    struct Kept
    {
        // The process's stat, or a kernel thread's schedstat.
        int descriptor = -1;
        quint64 startTime = 0;
        bool kernelThread = false;
        // The last keepOnly round that found the process running.
        quint64 round = 0;
    };

    [[nodiscard]] std::optional<ProcessUsage> readAgain(const Kept &kept) const
    {
        if (kept.kernelThread) {
            const std::optional<quint64> ran = readSchedstat(kept.descriptor);
            return ran ? std::optional<ProcessUsage>(ProcessUsage{*ran, kept.startTime, 0}) : std::nullopt;
        }
        std::array<char, kStatCapacity> buffer;
        const std::optional<StatLine> line =
            parseStat(buffer.data(), readKernelLineFromStart(kept.descriptor, buffer.data(), kStatCapacity), m_units);
        if (!line || line->usage.startTime != kept.startTime)
            return std::nullopt;
        return line->usage;
    }

    int m_folder = -1;
    StatUnits m_units;
    qsizetype m_limit = 0;
    quint64 m_round = 0;
    QHash<qint32, Kept> m_kept;
};

qsizetype defaultKeptLimit()
{
    constexpr qsizetype kMostKept = 512;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostKept;
    return std::min<qsizetype>(kMostKept, qsizetype(limit.rlim_cur / 4));
}

} // namespace

LinuxProcessTable::LinuxProcessTable()
    : LinuxProcessTable(Options{})
{
}

LinuxProcessTable::LinuxProcessTable(Options options)
    : m_options(std::move(options))
{
    if (m_options.ticksPerSecond <= 0)
        m_options.ticksPerSecond = std::max<long>(1, ::sysconf(_SC_CLK_TCK));
    if (m_options.pageSize <= 0)
        m_options.pageSize = std::max<long>(1, ::sysconf(_SC_PAGESIZE));
    m_procRootBytes = QFile::encodeName(m_options.procRoot);
    // Opened once so each process's file is found relative to it, without walking the root again.
    m_procFolder = ::open(m_procRootBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

LinuxProcessTable::~LinuxProcessTable()
{
    if (m_procFolder >= 0)
        ::close(m_procFolder);
    if (m_listing)
        ::closedir(m_listing);
}

bool LinuxProcessTable::processIds(QList<qint32> &into) const
{
    into.clear();
    const std::lock_guard guard(m_listingLock);
    // Rewinding lists the folder as it is now, without opening it again each time.
    if (m_listing)
        ::rewinddir(m_listing);
    else
        m_listing = ::opendir(m_procRootBytes.constData());
    if (!m_listing)
        return false;
    while (const dirent *entry = ::readdir(m_listing)) {
        const char *name = entry->d_name;
        const char *end = name + std::strlen(name);
        qint32 pid = 0;
        const std::from_chars_result result = std::from_chars(name, end, pid);
        if (result.ec == std::errc() && result.ptr == end && pid > 0)
            into.append(pid);
    }
    return !into.isEmpty();
}

std::optional<ProcessUsage> LinuxProcessTable::usage(qint32 pid) const
{
    if (m_procFolder < 0)
        return std::nullopt;
    const FreshRead fresh = readFresh(m_procFolder, pid, unitsOf(m_options));
    if (fresh.descriptor >= 0)
        ::close(fresh.descriptor);
    return fresh.usage;
}

std::unique_ptr<ProcessUsageReader> LinuxProcessTable::usageReader() const
{
    const qsizetype limit = m_options.keptDescriptorLimit >= 0 ? m_options.keptDescriptorLimit : defaultKeptLimit();
    return std::make_unique<KeptStatReader>(m_procFolder, unitsOf(m_options), limit);
}

std::optional<QString> LinuxProcessTable::name(qint32 pid) const
{
    if (m_procFolder < 0)
        return std::nullopt;
    std::array<char, 32> path{};
    pidPath(pid, "comm", path.data());
    std::array<char, 64> comm;
    qsizetype length = readKernelLine(m_procFolder, path.data(), comm.data(), comm.size());
    if (length < 0)
        return std::nullopt;
    if (length > 0 && comm.at(length - 1) == '\n')
        --length;
    const QByteArrayView name(comm.data(), length);
    if (name.size() < kCommLength)
        return QString::fromUtf8(name);
    // A cut name: the program's first argument tells the whole one, when it starts the same way.
    pidPath(pid, "cmdline", path.data());
    std::array<char, 4096> commandLine;
    const int descriptor = ::openat(m_procFolder, path.data(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        const qsizetype read = readKernelFileFromStart(descriptor, commandLine.data(), commandLine.size());
        ::close(descriptor);
        QByteArrayView first(commandLine.data(), std::max<qsizetype>(read, 0));
        if (const qsizetype end = first.indexOf('\0'); end >= 0)
            first.truncate(end);
        const QByteArrayView base = first.sliced(first.lastIndexOf('/') + 1);
        if (base.startsWith(name))
            return QString::fromUtf8(base);
    }
    return QString::fromUtf8(name);
}

std::optional<HostTicks> LinuxProcessTable::hostTicks() const
{
    if (m_procFolder < 0)
        return std::nullopt;
    QByteArray stat(qsizetype{16} * 1024, Qt::Uninitialized);
    if (!readKernelFile(m_procFolder, "stat", stat))
        return std::nullopt;
    std::optional<HostTicks> result;
    qint64 cores = 0;
    const char *cursor = stat.constData();
    const char *const end = cursor + stat.size();
    while (cursor < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(cursor, '\n', size_t(end - cursor)));
        if (!lineEnd)
            lineEnd = end;
        if (lineEnd - cursor < 4 || std::memcmp(cursor, "cpu", 3) != 0)
            break;
        if (cursor[3] != ' ') {
            ++cores;
        } else {
            // user nice system idle iowait irq softirq steal; guest time is already part of user time.
            quint64 counter[8] = {};
            const char *field = cursor + 3;
            for (quint64 &value : counter)
                value = fieldNumber(field, lineEnd);
            const quint64 busy = counter[0] + counter[1] + counter[2] + counter[5] + counter[6] + counter[7];
            result = HostTicks{busy, busy + counter[3] + counter[4], 0};
        }
        cursor = lineEnd + 1;
    }
    if (!result || cores == 0)
        return std::nullopt;
    result->cores = cores;
    return result;
}

quint64 LinuxProcessTable::monotonicNanoseconds() const
{
    if (m_options.clock)
        return m_options.clock();
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1'000'000'000ULL + quint64(now.tv_nsec);
}

} // namespace corbelan
