#include "platform/LinuxVirtualMachineDetection.h"

#include <QFile>
#include <QRegularExpression>

namespace corbelan {
namespace {

// cpuinfo is a few hundred KiB even with many processors; more is not a cpuinfo file.
constexpr qint64 kMaximumReadBytes = qint64{16} * 1024 * 1024;

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc and /sys report a size of 0 or 4096, so read in chunks to the end.
    QByteArray bytes;
    while (bytes.size() < kMaximumReadBytes) {
        const QByteArray chunk = file.read(qint64{64} * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return QString::fromUtf8(bytes);
}

} // namespace

LinuxVirtualMachineDetection::LinuxVirtualMachineDetection(QString cpuInfoPath, QString hypervisorTypePath)
    : m_cpuInfoPath(std::move(cpuInfoPath))
    , m_hypervisorTypePath(std::move(hypervisorTypePath))
{
}

bool LinuxVirtualMachineDetection::isVirtualMachine() const
{
    if (hasHypervisorFlag(readText(m_cpuInfoPath)))
        return true;
    return !readText(m_hypervisorTypePath).trimmed().isEmpty();
}

bool LinuxVirtualMachineDetection::hasHypervisorFlag(const QString &cpuInfo)
{
    static const QRegularExpression whiteSpace(QStringLiteral(R"(\s+)"));
    const QStringList lines = cpuInfo.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0 || line.left(colon).trimmed() != QLatin1String("flags"))
            continue;
        if (line.mid(colon + 1).split(whiteSpace, Qt::SkipEmptyParts).contains(QLatin1String("hypervisor")))
            return true;
    }
    return false;
}

} // namespace corbelan
