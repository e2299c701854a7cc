#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corbelan {

class JsonReader;

// One release of the patcher project's release listing.
struct UpstreamPatcherRelease
{
    QString version; // the release's tag
    bool prerelease = false;
    std::optional<QDateTime> publishedAt;
    QString page; // the release's web page

    bool operator==(const UpstreamPatcherRelease &) const = default;
};

[[nodiscard]] QJsonObject toJson(const UpstreamPatcherRelease &release);
// Requires version, prerelease and page; publishedAt may be missing. Throws JsonDecodeError.
[[nodiscard]] UpstreamPatcherRelease upstreamPatcherReleaseFromJson(const JsonReader &reader);

} // namespace corbelan
