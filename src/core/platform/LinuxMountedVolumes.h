#pragma once

#include "platform/KernelFiles.h"
#include "platform/MountedVolumes.h"

#include <QByteArray>

namespace corbelan {

// Reads the mounted volumes from the kernel's mount table ("mountinfo" format), capacities with
// statvfs, and how a volume's device is attached from the device tree under the sysfs root.
// Both roots can be pointed elsewhere so tests can use prepared trees.
class LinuxMountedVolumes final : public MountedVolumes
{
public:
    // A larger mount table is read up to this size; the volumes past it are not listed.
    static constexpr qint64 kMaximumTableBytes = kMaximumMountTableBytes;

    explicit LinuxMountedVolumes(QString mountTable = QStringLiteral("/proc/self/mountinfo"),
                                 QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] std::optional<QList<VolumeMount>> mounts() const override;
    [[nodiscard]] std::optional<VolumeCapacity> capacity(const QString &path) const override;
    [[nodiscard]] std::optional<VolumeDeviceDescription> device(const VolumeMount &mount) const override;

    // The volumes of mount-table text; pseudo file systems and malformed lines are left out.
    [[nodiscard]] static QList<VolumeMount> parseMountTable(const QByteArray &text);

private:
    QString m_mountTable;
    QString m_sysRoot;
};

} // namespace corbelan
