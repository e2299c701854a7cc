#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The identity of the file system that holds a path: a text that stays the same while that file
// system is mounted and differs for any other one, so a drive swapped in at the same mount point
// is told apart. Reads the system afresh on every call; may block briefly on file-system
// metadata, so call it off the main thread.
class VolumeIdentityReading
{
public:
    virtual ~VolumeIdentityReading() = default;

    // Nothing when the path does not exist or its file system has no identity (memory and
    // pseudo file systems, a device without a UUID).
    [[nodiscard]] virtual std::optional<QString> identity(const QString &path) const = 0;
};

} // namespace corbelan
