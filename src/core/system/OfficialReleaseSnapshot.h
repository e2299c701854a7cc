#pragma once

#include "system/UpstreamPatcherRelease.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace corbelan {

class JsonReader;

// The last look at the patcher project's release listing: the newest stable release and, only
// when it is newer still, the newest prerelease.
struct OfficialReleaseSnapshot
{
    static constexpr qint64 kFreshForSeconds = 86'400;

    QDateTime checkedAt;
    std::optional<UpstreamPatcherRelease> stable;
    std::optional<UpstreamPatcherRelease> prerelease;

    // "Newest" goes by publishedAt, a missing date counting as the distant past; among equal
    // dates the one listed first wins. Never fails.
    [[nodiscard]] static OfficialReleaseSnapshot from(const QList<UpstreamPatcherRelease> &releases,
                                                      const QDateTime &checkedAt);

    // Fresh from checkedAt up to, not including, one day later; a checkedAt in the future is not.
    [[nodiscard]] bool isFresh(const QDateTime &now) const;

    bool operator==(const OfficialReleaseSnapshot &) const = default;
};

[[nodiscard]] QJsonObject toJson(const OfficialReleaseSnapshot &snapshot);
[[nodiscard]] OfficialReleaseSnapshot officialReleaseSnapshotFromJson(const JsonReader &reader);

} // namespace corbelan
