#pragma once

#include <QString>

namespace corbelan {

// The identity of the disk and volume an installer USB will be made on, as read again from
// diskutil right before the run; the privileged script checks every field once more as root.
struct InstallerUSBTarget
{
    QString diskID;     // the whole disk's BSD name ("disk4")
    QString mountPath;  // where the chosen volume is mounted
    QString volumeName; // the volume's name as the choice showed it
    QString volumeUUID;
    QString mediaName; // trimmed of spaces and tabs; never empty
    qint64 wholeDiskBytes = 0;
    // A one-partition MBR disk that must be repartitioned as GUID before Apple's tool runs.
    bool requiresGUIDPreparation = false;

    bool operator==(const InstallerUSBTarget &) const = default;
};

} // namespace corbelan
