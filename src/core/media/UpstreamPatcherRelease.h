#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corbelan {

// One release of the patcher project's release listing.
struct UpstreamPatcherRelease
{
    QString version;     // the release's tag
    bool prerelease = false;
    std::optional<QDateTime> publishedAt;
    QString page;        // the release's web page

    bool operator==(const UpstreamPatcherRelease &) const = default;
};

} // namespace corbelan
