#pragma once

#include "system/MacOSUpdateStatus.h"
#include "system/OfficialReleaseSnapshot.h"

#include <QJsonObject>

#include <optional>

namespace corbelan {

class JsonReader;

// The two network-backed checks remembered between launches; either may be missing.
struct ResourceChecks
{
    std::optional<OfficialReleaseSnapshot> releases;
    std::optional<MacOSUpdateStatus> macOSUpdates;

    bool operator==(const ResourceChecks &) const = default;
};

[[nodiscard]] QJsonObject toJson(const ResourceChecks &checks);
[[nodiscard]] ResourceChecks resourceChecksFromJson(const JsonReader &reader);

} // namespace corbelan
