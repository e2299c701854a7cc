#include "platform/LinuxSystemStatistics.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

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

// "Name:   1234 kB" lines of /proc/meminfo, in bytes.
QHash<QByteArray, quint64> meminfoValues(const QByteArray &meminfo)
{
    QHash<QByteArray, quint64> values;
    for (const QByteArray &line : meminfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> rest = fieldsOf(line.mid(colon + 1));
        bool ok = false;
        const quint64 number = rest.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        const bool kilobytes = rest.value(1) == "kB";
        values.insert(line.left(colon), kilobytes ? number * 1024 : number);
    }
    return values;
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
    , m_thermal(m_sysRoot)
{
}

QList<ProcessorTicks> LinuxSystemStatistics::parseProcessorTicks(const QByteArray &stat)
{
    QList<ProcessorTicks> result;
    for (const QByteArray &line : stat.split('\n')) {
        // "cpuN user nice system idle iowait irq softirq steal guest guest_nice"; the aggregate
        // "cpu" line is left out. Guest time is already part of user time.
        if (!line.startsWith("cpu") || line.size() < 4 || line.at(3) < '0' || line.at(3) > '9')
            continue;
        const QList<QByteArray> fields = fieldsOf(line);
        if (fields.size() < 5)
            continue;
        quint64 counter[8] = {};
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i)
            counter[i] = fields.at(i + 1).toULongLong();
        const quint64 idle = counter[3] + counter[4];
        const quint64 busy = counter[0] + counter[1] + counter[2] + counter[5] + counter[6] + counter[7];
        result.append({busy, busy + idle});
    }
    return result;
}

std::optional<QList<ProcessorTicks>> LinuxSystemStatistics::processorTicks() const
{
    const std::optional<QByteArray> stat = readFile(m_procRoot + QLatin1String("/stat"));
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
    const QHash<QByteArray, quint64> values = meminfoValues(meminfo);
    if (!values.contains("MemTotal") || !values.contains("MemAvailable"))
        return std::nullopt;
    MemoryReading reading;
    reading.totalBytes = values.value("MemTotal");
    const quint64 available = values.value("MemAvailable");
    reading.usedBytes = reading.totalBytes > available ? reading.totalBytes - available : 0;
    reading.wiredBytes = values.value("Unevictable");
    reading.compressedBytes = values.value("Zswap");
    reading.cachedBytes = values.value("Cached") + values.value("Buffers");
    const quint64 swapTotal = values.value("SwapTotal");
    const quint64 swapFree = values.value("SwapFree");
    reading.swapUsedBytes = swapTotal > swapFree ? swapTotal - swapFree : 0;
    if (pressure)
        reading.pressure = parsePressure(*pressure);
    return reading;
}

std::optional<MemoryReading> LinuxSystemStatistics::memory() const
{
    const std::optional<QByteArray> meminfo = readFile(m_procRoot + QLatin1String("/meminfo"));
    if (!meminfo)
        return std::nullopt;
    return parseMemory(*meminfo, readFile(m_procRoot + QLatin1String("/pressure/memory")));
}

std::optional<QList<DeviceCounters>> LinuxSystemStatistics::diskCounters() const
{
    const std::optional<QByteArray> stats = readFile(m_procRoot + QLatin1String("/diskstats"));
    if (!stats)
        return std::nullopt;
    // diskstats counts sectors of 512 bytes whatever the device's own sector size.
    constexpr quint64 kSectorBytes = 512;
    QList<DeviceCounters> result;
    for (const QByteArray &line : stats->split('\n')) {
        const QList<QByteArray> fields = fieldsOf(line);
        if (fields.size() < 10)
            continue;
        const QString name = QString::fromUtf8(fields.at(2));
        // Only whole physical disks have a device link: partitions, loop, device-mapper and RAM
        // disks would count the same bytes twice or count no disk at all.
        if (name.contains(QLatin1Char('/'))
            || !QFileInfo::exists(m_sysRoot + QLatin1String("/block/") + name + QLatin1String("/device")))
            continue;
        result.append({name, fields.at(5).toULongLong() * kSectorBytes, fields.at(9).toULongLong() * kSectorBytes});
    }
    // No whole disk (a container, a system on network storage) means nothing was measured, not
    // a disk at rest.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

QList<DeviceCounters> LinuxSystemStatistics::parseNetworkCounters(const QByteArray &netDev)
{
    QList<DeviceCounters> result;
    for (const QByteArray &line : netDev.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(colon).trimmed());
        if (name == QLatin1String("lo"))
            continue;
        // Receive: bytes packets errs drop fifo frame compressed multicast; then transmit bytes.
        const QList<QByteArray> fields = fieldsOf(line.mid(colon + 1));
        if (fields.size() < 9)
            continue;
        result.append({name, fields.at(0).toULongLong(), fields.at(8).toULongLong()});
    }
    return result;
}

std::optional<QList<DeviceCounters>> LinuxSystemStatistics::networkCounters() const
{
    const std::optional<QByteArray> netDev = readFile(m_procRoot + QLatin1String("/net/dev"));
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
    return ThermalReading{*level, std::nullopt};
}

} // namespace corbelan
