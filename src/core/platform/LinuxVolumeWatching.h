#pragma once

#include "platform/VolumeWatching.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace corbelan {

// Volume events from the kernel's mount table (it flags every change with POLLPRI, and the
// table is read again and compared), disk events from the kernel's block-device uevents on a
// NETLINK_KOBJECT_UEVENT socket. A disk counts as internal when its sysfs `removable` is 0 and
// no USB bus lies on its device path. Both roots can be pointed elsewhere for tests.
class LinuxVolumeWatching final : public VolumeWatching
{
public:
    // One line of the mount table as far as the comparison needs it.
    struct MountIdentity
    {
        QString id; // the mount's unique id, first field of a line
        QString mountPoint;

        bool operator==(const MountIdentity &) const = default;
    };

    // Internal flags of known block devices by device path ("/devices/.../block/sda").
    using DiskMemory = QHash<QString, bool>;

    explicit LinuxVolumeWatching(QString mountTable = QStringLiteral("/proc/self/mountinfo"),
                                 QString sysRoot = QStringLiteral("/sys"));

    [[nodiscard]] std::unique_ptr<VolumeWatch> watch(Handlers handlers) const override;

    // Every mount of mount-table text, pseudo file systems included, in table order.
    [[nodiscard]] static QList<MountIdentity> parseMounts(const QByteArray &text);
    // What changed from `before` to `after`: new ids are mounts, lost ids unmounts, an id at a
    // new mount point a rename.
    [[nodiscard]] static QList<VolumeEvent> compare(const QList<MountIdentity> &before,
                                                    const QList<MountIdentity> &after);
    // Whether the block device at `devicePath` is internal; partitions are judged by their
    // disk. Absent when sysfs no longer (or never) describes it.
    [[nodiscard]] static std::optional<bool> isInternal(const QString &sysRoot, const QString &devicePath,
                                                        bool partition);
    // The disk event of one kernel uevent message, or nothing for other subsystems, actions
    // and malformed messages. A device is judged from `memory` first, since a detached disk
    // has already left sysfs; attached devices are remembered there.
    [[nodiscard]] static std::optional<DiskEvent> diskEvent(const QByteArray &message, const QString &sysRoot,
                                                            DiskMemory &memory);
    // The internal flags of the block devices sysfs lists now.
    [[nodiscard]] static DiskMemory knownDisks(const QString &sysRoot);

private:
    QString m_mountTable;
    QString m_sysRoot;
};

} // namespace corbelan
