#pragma once

#include "platform/VolumeIdentityReading.h"

namespace corbelan {

// A file system's UUID: the mount-table entry whose mount point is the longest prefix of the
// resolved path names its source device, and the link under "<devRoot>/disk/by-uuid" that
// resolves to that device names the UUID (what `findmnt -no UUID` shows). Both roots can be
// pointed at prepared trees for tests.
class LinuxVolumeIdentity final : public VolumeIdentityReading
{
public:
    explicit LinuxVolumeIdentity(QString mountTable = QStringLiteral("/proc/self/mountinfo"),
                                 QString devRoot = QStringLiteral("/dev"));

    [[nodiscard]] std::optional<QString> identity(const QString &path) const override;

    // The source device of the mount that holds `resolvedPath` in mount-table text, or nothing.
    [[nodiscard]] static std::optional<QString> sourceDevice(const QByteArray &mountTable, const QString &resolvedPath);

private:
    QString m_mountTable;
    QString m_devRoot;
};

} // namespace corbelan
