#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace corbelan {

// One mounted volume as the system's mount table lists it. Kernel file systems that hold no
// stored data (proc, sysfs, cgroup, tmpfs ...) are not volumes and never appear.
struct VolumeMount
{
    QString mountPoint;                // absolute path, never empty
    std::optional<QString> name;       // the volume's own name, where the mount table keeps one
    std::optional<bool> local;         // false for network file systems; absent when unknown
    std::optional<QUrl> remount;       // the share a network volume is mounted from
    std::optional<QString> fileSystem; // the format as the system names it ("ext4", "vfat")
    QString device;                    // the backing device's "major:minor"; opaque to callers

    bool operator==(const VolumeMount &) const = default;
};

// Capacity of one mounted volume, in bytes.
struct VolumeCapacity
{
    std::optional<qint64> available; // what an ordinary user may still write
    std::optional<qint64> total;
    // Available space counting what the system could purge on demand; absent where the system
    // has no purgeable space.
    std::optional<qint64> importantUsage;

    bool operator==(const VolumeCapacity &) const = default;
};

// How the device under a volume is attached.
struct VolumeDeviceDescription
{
    std::optional<bool> internal;    // absent when the system cannot tell
    std::optional<QString> protocol; // "USB", "Thunderbolt", "FireWire", "Secure Digital" ...

    bool operator==(const VolumeDeviceDescription &) const = default;
};

// The mounted volumes of this computer and their properties. Every query reads the system
// afresh and may block briefly on file-system metadata; call it off the main thread.
class MountedVolumes
{
public:
    virtual ~MountedVolumes() = default;

    // The volumes in mount order; nullopt when the mount table cannot be read.
    [[nodiscard]] virtual std::optional<QList<VolumeMount>> mounts() const = 0;
    // The capacity of the volume mounted at `path`; nullopt when it cannot be read.
    [[nodiscard]] virtual std::optional<VolumeCapacity> capacity(const QString &path) const = 0;
    // The device under `mount`; nullopt when there is none (network and memory file systems)
    // or it cannot be described.
    [[nodiscard]] virtual std::optional<VolumeDeviceDescription> device(const VolumeMount &mount) const = 0;
};

} // namespace corbelan
