#include "platform/LinuxVirtualMachineDetection.h"

#include "platform/KernelFiles.h"

#include <QRegularExpression>

namespace corbelan {
namespace {

// cpuinfo is a few hundred KiB even with many processors; more is not a cpuinfo file.
constexpr qint64 kMaximumReadBytes = qint64{16} * 1024 * 1024;

// Files under /proc and /sys report a size of 0 or 4096: they are read in chunks to the end.
QString readCpuText(const QString &path)
{
    return QString::fromUtf8(readTextUpTo(path, kMaximumReadBytes).value_or(QByteArray()));
}

} // namespace

LinuxVirtualMachineDetection::LinuxVirtualMachineDetection(QString cpuInfoPath, QString hypervisorTypePath)
    : m_cpuInfoPath(std::move(cpuInfoPath))
    , m_hypervisorTypePath(std::move(hypervisorTypePath))
{
}

bool LinuxVirtualMachineDetection::isVirtualMachine() const
{
    if (hasHypervisorFlag(readCpuText(m_cpuInfoPath)))
        return true;
    return !readCpuText(m_hypervisorTypePath).trimmed().isEmpty();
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
