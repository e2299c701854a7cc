#pragma once

#include "platform/VirtualMachineDetection.h"

#include <QString>

namespace corbelan {

// Linux: the processor's "hypervisor" flag in /proc/cpuinfo (the bit a hypervisor sets for its
// guests, the same one macOS reports), or a hypervisor named in /sys/hypervisor/type (Xen).
class LinuxVirtualMachineDetection final : public VirtualMachineDetection
{
public:
    explicit LinuxVirtualMachineDetection(QString cpuInfoPath = QStringLiteral("/proc/cpuinfo"),
                                          QString hypervisorTypePath = QStringLiteral("/sys/hypervisor/type"));

    [[nodiscard]] bool isVirtualMachine() const override;

    // True when some "flags" line of a cpuinfo text lists "hypervisor". Pure.
    [[nodiscard]] static bool hasHypervisorFlag(const QString &cpuInfo);

private:
    QString m_cpuInfoPath;
    QString m_hypervisorTypePath;
};

} // namespace corbelan
