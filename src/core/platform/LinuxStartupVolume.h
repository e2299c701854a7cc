#pragma once

#include "platform/StartupVolume.h"

namespace corbelan {

// statvfs of the root folder: the blocks available to an unprivileged user are the available
// capacity. Linux names no volume.
class LinuxStartupVolume final : public StartupVolume
{
public:
    explicit LinuxStartupVolume(QString path = QStringLiteral("/"));

    [[nodiscard]] std::optional<StartupCapacity> capacity() const override;

private:
    QString m_path;
};

} // namespace corbelan
