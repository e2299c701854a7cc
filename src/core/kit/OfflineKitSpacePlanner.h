#pragma once

#include "kit/OfflineKit.h"

#include <QString>

#include <optional>

namespace corbelan {

// How much room a recovery kit needs, worked out from the context its writer receives.
namespace OfflineKitSpacePlanner {

struct Requirement
{
    qint64 payloadBytes = 0;      // the kit's files
    qint64 requiredFreeBytes = 0; // the payload and a safety margin
    QString explanation;

    bool operator==(const Requirement &) const = default;
};

// The plan page plus 64,000 bytes for the guide and the checksum list, the saved package when
// the context has an offer and a record, and every file of the app copy; the margin is the
// larger of 512 MiB and 15 % (per whole hundred bytes). A package record that disagrees with the
// offer or whose file is unreadable or empty, an app copy that cannot be found, measured or
// links outside itself, more than 50,000 entries in it, or a total that cannot be held throws
// OfflineKitError; a file-system error met while walking the app throws FileError. Reads only.
[[nodiscard]] Requirement required(const OfflineKit::Context &context);

// False without an observed figure; otherwise whether it is positive and at least the
// required free space.
[[nodiscard]] bool fits(const Requirement &requirement, std::optional<qint64> observedFree);

} // namespace OfflineKitSpacePlanner
} // namespace corbelan
