#include "platform/LinuxProcessTable.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace corbelan {
namespace {

// The kernel cuts comm at 15 bytes.
constexpr int kCommLength = 15;

// Reads a small kernel file into `buffer` with plain system calls: this runs for every process on
// every sampler tick, so it avoids the allocations of QFile. Returns the length, or -1.
qsizetype readSmall(int folder, const char *path, char *buffer, qsizetype capacity)
{
    const int descriptor = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    qsizetype length = 0;
    while (length < capacity) {
        const ssize_t got = ::read(descriptor, buffer + length, size_t(capacity - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += got;
    }
    ::close(descriptor);
    return length;
}

quint64 fieldNumber(const char *&cursor, const char *end)
{
    while (cursor < end && *cursor == ' ')
        ++cursor;
    quint64 value = 0;
    const std::from_chars_result result = std::from_chars(cursor, end, value);
    // Negative fields (priority, nice) do not parse as unsigned; skip them whole.
    cursor = result.ptr;
    while (cursor < end && *cursor != ' ')
        ++cursor;
    return value;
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
}

bool LinuxProcessTable::processIds(QList<qint32> &into) const
{
    into.clear();
    DIR *folder = ::opendir(m_procRootBytes.constData());
    if (!folder)
        return false;
    while (const dirent *entry = ::readdir(folder)) {
        const char *name = entry->d_name;
        const char *end = name + std::strlen(name);
        qint32 pid = 0;
        const std::from_chars_result result = std::from_chars(name, end, pid);
        if (result.ec == std::errc() && result.ptr == end && pid > 0)
            into.append(pid);
    }
    ::closedir(folder);
    return !into.isEmpty();
}

std::optional<ProcessUsage> LinuxProcessTable::usage(qint32 pid) const
{
    if (m_procFolder < 0)
        return std::nullopt;
    std::array<char, 32> path{};
    const std::to_chars_result written = std::to_chars(path.data(), path.data() + 20, pid);
    std::memcpy(written.ptr, "/stat", 6);
    std::array<char, 1024> buffer;
    const qsizetype length = readSmall(m_procFolder, path.data(), buffer.data(), qsizetype(buffer.size()));
    if (length <= 0)
        return std::nullopt;
    const char *end = buffer.data() + length;
    // The name in parentheses may itself hold spaces and parentheses; the fields follow the last ')'.
    const char *cursor = end;
    while (cursor > buffer.data() && *(cursor - 1) != ')')
        --cursor;
    if (cursor == buffer.data())
        return std::nullopt;
    // After the name: state (field 3) ... utime (14), stime (15), starttime (22), rss (24).
    quint64 fields[25] = {};
    for (int field = 3; field <= 24 && cursor < end; ++field)
        fields[field] = fieldNumber(cursor, end);
    const quint64 ticks = fields[14] + fields[15];
    const auto perSecond = quint64(m_options.ticksPerSecond);
    ProcessUsage usage;
    usage.cpuNanoseconds = ticks / perSecond * 1'000'000'000ULL + ticks % perSecond * 1'000'000'000ULL / perSecond;
    usage.startTime = fields[22];
    usage.memoryBytes = fields[24] * quint64(m_options.pageSize);
    return usage;
}

std::optional<QString> LinuxProcessTable::name(qint32 pid) const
{
    const QString folder = m_options.procRoot + QLatin1Char('/') + QString::number(pid);
    QFile comm(folder + QLatin1String("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray name = comm.read(64);
    if (name.endsWith('\n'))
        name.chop(1);
    if (name.size() < kCommLength)
        return QString::fromUtf8(name);
    // A cut name: the program's first argument tells the whole one, when it starts the same way.
    QFile commandLine(folder + QLatin1String("/cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray first = commandLine.read(4096).split('\0').value(0);
        const QByteArray base = first.mid(first.lastIndexOf('/') + 1);
        if (base.startsWith(name))
            return QString::fromUtf8(base);
    }
    return QString::fromUtf8(name);
}

std::optional<HostTicks> LinuxProcessTable::hostTicks() const
{
    QFile file(m_options.procRoot + QLatin1String("/stat"));
    // Kernel files report a size of 0, so read them whole rather than asking for their end.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<HostTicks> result;
    qint64 cores = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("cpu"))
            break;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.at(0) != "cpu") {
            ++cores;
            continue;
        }
        // user nice system idle iowait irq softirq steal; guest time is already part of user time.
        quint64 counter[8] = {};
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i)
            counter[i] = fields.at(i + 1).toULongLong();
        const quint64 busy = counter[0] + counter[1] + counter[2] + counter[5] + counter[6] + counter[7];
        result = HostTicks{busy, busy + counter[3] + counter[4], 0};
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
