#pragma once

#include "platform/MountedVolumes.h"

#include <QHash>

namespace corbelan {

// Answers from tables: capacities and device descriptions are keyed by mount point; a mount
// point missing from a table has none.
class FixtureMountedVolumes final : public MountedVolumes
{
public:
    [[nodiscard]] std::optional<QList<VolumeMount>> mounts() const override;
    [[nodiscard]] std::optional<VolumeCapacity> capacity(const QString &path) const override;
    [[nodiscard]] std::optional<VolumeDeviceDescription> device(const VolumeMount &mount) const override;

    std::optional<QList<VolumeMount>> mountList;
    QHash<QString, VolumeCapacity> capacities;
    QHash<QString, VolumeDeviceDescription> devices;
};

} // namespace corbelan
