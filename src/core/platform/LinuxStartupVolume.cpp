#include "platform/LinuxStartupVolume.h"

#include <QFile>

#include <sys/statvfs.h>

namespace corbelan {

LinuxStartupVolume::LinuxStartupVolume(QString path)
    : m_path(std::move(path))
{
}

std::optional<StartupCapacity> LinuxStartupVolume::capacity() const
{
    struct statvfs status
    {
    };
    if (::statvfs(QFile::encodeName(m_path).constData(), &status) != 0)
        return std::nullopt;
    StartupCapacity capacity;
    capacity.totalBytes = qint64(status.f_blocks) * qint64(status.f_frsize);
    capacity.availableBytes = qint64(status.f_bavail) * qint64(status.f_frsize);
    return capacity;
}

} // namespace corbelan
