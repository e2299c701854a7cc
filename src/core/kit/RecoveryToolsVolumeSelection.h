#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// One USB volume chosen to receive a recovery kit.
struct RecoveryToolsVolumeSelection
{
    QString diskID;                       // the whole disk's BSD name ("disk4")
    QString volumeName;                   // the label shown to the person
    QString mountPath;                    // where the volume is mounted
    std::optional<qint64> availableBytes; // free space measured when the volume was listed

    bool operator==(const RecoveryToolsVolumeSelection &) const = default;
};

} // namespace corbelan
