#pragma once

#include <QString>

#include <optional>

namespace corbelan {

// The capacities of the volume the system started from, in bytes.
struct StartupCapacity
{
    std::optional<QString> name;
    std::optional<qint64> totalBytes;
    // What can be used for important work (macOS may free purgeable space for it).
    std::optional<qint64> availableForImportantUsageBytes;
    std::optional<qint64> availableBytes;

    bool operator==(const StartupCapacity &) const = default;
};

class StartupVolume
{
public:
    virtual ~StartupVolume() = default;

    // nullopt when the file system does not answer.
    [[nodiscard]] virtual std::optional<StartupCapacity> capacity() const = 0;
};

} // namespace corbelan
