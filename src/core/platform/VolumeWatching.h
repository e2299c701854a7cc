#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

// A volume appeared, went away or moved to another mount point.
struct VolumeEvent
{
    enum class Kind { Mounted, Unmounted, Renamed };

    Kind kind = Kind::Mounted;
    QString mountPoint;
    // Where a renamed volume was mounted before.
    std::optional<QString> previousMountPoint;

    bool operator==(const VolumeEvent &) const = default;
};

// A disk or partition was attached or detached.
struct DiskEvent
{
    enum class Kind { Appeared, Disappeared };

    Kind kind = Kind::Appeared;
    QString name; // the device's name, such as "sdb1"
    // True for a disk built into this computer; absent when the system cannot tell.
    std::optional<bool> internal;

    bool operator==(const DiskEvent &) const = default;
};

// A running subscription; events stop when it is destroyed.
class VolumeWatch
{
public:
    virtual ~VolumeWatch() = default;
};

// The source of volume and disk events. watch() is called on a thread with an event loop (the
// main thread); the handlers run on that thread, one event at a time, while the watch lives.
class VolumeWatching
{
public:
    struct Handlers
    {
        std::function<void(const VolumeEvent &)> volume;
        std::function<void(const DiskEvent &)> disk;
    };

    virtual ~VolumeWatching() = default;

    // Starts watching. A source the system does not offer is left out: the watch then simply
    // reports fewer events.
    [[nodiscard]] virtual std::unique_ptr<VolumeWatch> watch(Handlers handlers) const = 0;
};

} // namespace corbelan
