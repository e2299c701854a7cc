/*
 * Looks up volume answers in tables the caller fills; a path must match its key exactly, so
 * "/Volumes/A/" does not find "/Volumes/A".
 */
#include "FixtureMountedVolumes.h"

namespace corbelan {

std::optional<QList<VolumeMount>> FixtureMountedVolumes::mounts() const
{
    return mountList;
}

std::optional<VolumeCapacity> FixtureMountedVolumes::capacity(const QString &path) const
{
    const auto found = capacities.constFind(path);
    if (found == capacities.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<VolumeDeviceDescription> FixtureMountedVolumes::device(const VolumeMount &mount) const
{
    // Only the mount point takes part in the lookup; the rest of the mount is ignored.
    const auto found = devices.constFind(mount.mountPoint);
    if (found == devices.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace corbelan
