#include "platform/LinuxSystemStatistics.h"

#include "platform/KernelFiles.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <array>
#include <charconv>

namespace corbelan {
namespace {

// Kernel files are small; one read covers them.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QList<QByteArray> fieldsOf(const QByteArray &line)
{
    return line.simplified().split(' ');
}

// The lines of `text`, each without its line break; `visit` answers false to stop.
template <typename Visit> void forEachLine(QByteArrayView text, Visit visit)
{
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        const QByteArrayView line = end < 0 ? text : text.first(end);
        if (!visit(line))
            return;
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
}

// The next whitespace-separated field of `rest`, which moves past it.
QByteArrayView nextField(QByteArrayView &rest)
{
    qsizetype start = 0;
    while (start < rest.size() && (rest.at(start) == ' ' || rest.at(start) == '\t'))
        ++start;
    qsizetype end = start;
    while (end < rest.size() && rest.at(end) != ' ' && rest.at(end) != '\t')
        ++end;
    const QByteArrayView field = rest.sliced(start, end - start);
    rest = rest.sliced(end);
    return field;
}

// A whole field as an unsigned decimal number.
std::optional<quint64> numberOf(QByteArrayView field)
{
    quint64 value = 0;
    const std::from_chars_result result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.isEmpty() || result.ec != std::errc() || result.ptr != field.data() + field.size())
        return std::nullopt;
    return value;
}

// The /proc/meminfo figures the memory reading needs, in bytes; a later line of the same name wins.
struct MeminfoFigures
{
    std::optional<quint64> total;
    std::optional<quint64> available;
    quint64 unevictable = 0;
    quint64 zswap = 0;
    quint64 cached = 0;
    quint64 buffers = 0;
    quint64 swapTotal = 0;
    quint64 swapFree = 0;
};

MeminfoFigures meminfoFigures(QByteArrayView meminfo)
{
    MeminfoFigures figures;
    forEachLine(meminfo, [&figures](QByteArrayView line) {
        // "Name:   1234 kB"
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true;
        QByteArrayView rest = line.sliced(colon + 1);
        const std::optional<quint64> number = numberOf(nextField(rest));
        if (!number)
            return true;
        const quint64 bytes = nextField(rest) == "kB" ? *number * 1024 : *number;
        const QByteArrayView name = line.first(colon);
        if (name == "MemTotal")
            figures.total = bytes;
        else if (name == "MemAvailable")
            figures.available = bytes;
        else if (name == "Unevictable")
            figures.unevictable = bytes;
        else if (name == "Zswap")
            figures.zswap = bytes;
        else if (name == "Cached")
            figures.cached = bytes;
        else if (name == "Buffers")
            figures.buffers = bytes;
        else if (name == "SwapTotal")
            figures.swapTotal = bytes;
        else if (name == "SwapFree")
            figures.swapFree = bytes;
        return true;
    });
    return figures;
}

std::optional<double> average10(const QByteArray &pressure, const QByteArray &kind)
{
    for (const QByteArray &line : pressure.split('\n')) {
        const QList<QByteArray> fields = fieldsOf(line);
        if (fields.value(0) != kind)
            continue;
        for (const QByteArray &field : fields) {
            if (!field.startsWith("avg10="))
                continue;
            bool ok = false;
            const double value = field.mid(6).toDouble(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

} // namespace

LinuxSystemStatistics::LinuxSystemStatistics(QString procRoot, QString sysRoot)
    : m_procRoot(std::move(procRoot))
    , m_sysRoot(std::move(sysRoot))
    // First reads sized for a few dozen processors, disks and interfaces.
    , m_stat(m_procRoot + QLatin1String("/stat"), qsizetype{16} * 1024)
    , m_meminfo(m_procRoot + QLatin1String("/meminfo"), qsizetype{8} * 1024)
    , m_memoryPressure(m_procRoot + QLatin1String("/pressure/memory"), 512)
    , m_diskstats(m_procRoot + QLatin1String("/diskstats"), qsizetype{8} * 1024)
    , m_netDev(m_procRoot + QLatin1String("/net/dev"), qsizetype{4} * 1024)
    , m_thermal(m_sysRoot)
    , m_wholeDisks(std::make_shared<WholeDiskNames>(m_sysRoot))
{
}

QList<ProcessorTicks> LinuxSystemStatistics::parseProcessorTicks(const QByteArray &stat)
{
    QList<ProcessorTicks> result;
    forEachLine(stat, [&result](QByteArrayView line) {
        // "cpuN user nice system idle iowait irq softirq steal guest guest_nice"; the aggregate
        // "cpu" line is left out. Guest time is already part of user time.
        if (!line.startsWith("cpu") || line.size() < 4 || line.at(3) < '0' || line.at(3) > '9')
            return true;
        QByteArrayView rest = line;
        (void)nextField(rest);
        quint64 counter[8] = {};
        int fields = 0;
        for (QByteArrayView field = nextField(rest); !field.isEmpty(); field = nextField(rest)) {
            if (fields < 8)
                counter[fields] = numberOf(field).value_or(0);
            ++fields;
        }
        if (fields < 4)
            return true;
        const quint64 idle = counter[3] + counter[4];
        const quint64 busy = counter[0] + counter[1] + counter[2] + counter[5] + counter[6] + counter[7];
        result.append({busy, busy + idle});
        return true;
    });
    return result;
}

std::optional<QList<ProcessorTicks>> LinuxSystemStatistics::processorTicks() const
{
    const std::optional<QByteArray> stat = m_stat.read();
    if (!stat)
        return std::nullopt;
    QList<ProcessorTicks> ticks = parseProcessorTicks(*stat);
    if (ticks.isEmpty())
        return std::nullopt;
    return ticks;
}

std::optional<MemoryPressure> LinuxSystemStatistics::parsePressure(const QByteArray &pressure)
{
    const std::optional<double> some = average10(pressure, "some");
    if (!some)
        return std::nullopt;
    if (average10(pressure, "full").value_or(0) >= 10)
        return MemoryPressure::Critical;
    return *some >= 10 ? MemoryPressure::Warning : MemoryPressure::Normal;
}

std::optional<MemoryReading> LinuxSystemStatistics::parseMemory(const QByteArray &meminfo,
                                                                const std::optional<QByteArray> &pressure)
{
    const MeminfoFigures values = meminfoFigures(meminfo);
    if (!values.total || !values.available)
        return std::nullopt;
    MemoryReading reading;
    reading.totalBytes = *values.total;
    reading.usedBytes = reading.totalBytes > *values.available ? reading.totalBytes - *values.available : 0;
    reading.wiredBytes = values.unevictable;
    reading.compressedBytes = values.zswap;
    reading.cachedBytes = values.cached + values.buffers;
    reading.swapUsedBytes = values.swapTotal > values.swapFree ? values.swapTotal - values.swapFree : 0;
    if (pressure)
        reading.pressure = parsePressure(*pressure);
    return reading;
}

std::optional<MemoryReading> LinuxSystemStatistics::memory() const
{
    const std::optional<QByteArray> meminfo = m_meminfo.read();
    if (!meminfo)
        return std::nullopt;
    std::optional<MemoryReading> reading = parseMemory(*meminfo, std::nullopt);
    if (!reading)
        return std::nullopt;
    if (const std::optional<QByteArray> pressure = m_memoryPressure.read())
        reading->pressure = parsePressure(*pressure);
    return reading;
}

std::optional<QList<DeviceCounters>> LinuxSystemStatistics::diskCounters() const
{
    const std::optional<QByteArray> text = m_diskstats.read();
    if (!text)
        return std::nullopt;
    const QByteArray &stats = *text;
    // diskstats counts sectors of 512 bytes whatever the device's own sector size.
    constexpr quint64 kSectorBytes = 512;
    const QSet<QString> wholeDisks = m_wholeDisks->in(stats);
    QList<DeviceCounters> result;
    forEachLine(stats, [&](QByteArrayView line) {
        // "major minor name reads merged sectors-read ms writes merged sectors-written ..."
        std::array<QByteArrayView, 10> fields;
        for (QByteArrayView &field : fields) {
            field = nextField(line);
            if (field.isEmpty())
                return true;
        }
        const QString name = QString::fromUtf8(fields[2]);
        if (wholeDisks.contains(name))
            result.append(
                {name, numberOf(fields[5]).value_or(0) * kSectorBytes, numberOf(fields[9]).value_or(0) * kSectorBytes});
        return true;
    });
    // No whole disk (a container, a system on network storage) means nothing was measured, not
    // a disk at rest.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

QList<DeviceCounters> LinuxSystemStatistics::parseNetworkCounters(const QByteArray &netDev)
{
    QList<DeviceCounters> result;
    forEachLine(netDev, [&result](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true;
        const QByteArrayView name = line.first(colon).trimmed();
        if (name == "lo")
            return true;
        // Receive: bytes packets errs drop fifo frame compressed multicast; then transmit bytes.
        QByteArrayView rest = line.sliced(colon + 1);
        std::array<QByteArrayView, 9> fields;
        for (QByteArrayView &field : fields) {
            field = nextField(rest);
            if (field.isEmpty())
                return true;
        }
        result.append({QString::fromUtf8(name), numberOf(fields[0]).value_or(0), numberOf(fields[8]).value_or(0)});
        return true;
    });
    return result;
}

std::optional<QList<DeviceCounters>> LinuxSystemStatistics::networkCounters() const
{
    const std::optional<QByteArray> netDev = m_netDev.read();
    if (!netDev)
        return std::nullopt;
    return parseNetworkCounters(*netDev);
}

std::optional<QString> LinuxSystemStatistics::processorBrand() const
{
    const std::optional<QByteArray> cpuinfo = readFile(m_procRoot + QLatin1String("/cpuinfo"));
    if (!cpuinfo)
        return std::nullopt;
    for (const QByteArray &line : cpuinfo->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed() != "model name")
            continue;
        const QString brand = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        if (!brand.isEmpty())
            return brand;
    }
    return std::nullopt;
}

bool LinuxSystemStatistics::isAppleSilicon() const
{
    // Linux on Apple silicon boots from a device tree whose machine is "apple,<chip>".
    const std::optional<QByteArray> compatible = readFile(m_procRoot + QLatin1String("/device-tree/compatible"));
    return compatible && compatible->contains("apple,");
}

std::optional<ThermalReading> LinuxSystemStatistics::thermal() const
{
    const std::optional<ThermalLevel> level = m_thermal.level();
    if (!level)
        return std::nullopt;
    return ThermalReading{*level, std::nullopt, ThermalSource::KernelThermalZones};
}

} // namespace corbelan
