#include "system/OfficialReleaseSnapshot.h"

#include "foundation/JsonCoding.h"

#include <limits>

namespace corbelan {
namespace {

// Milliseconds since 1970, with a missing date as the distant past.
qint64 publicationOrder(const UpstreamPatcherRelease &release)
{
    return release.publishedAt ? release.publishedAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The first of the newest releases of one kind, in list order among equal dates.
std::optional<UpstreamPatcherRelease> newest(const QList<UpstreamPatcherRelease> &releases, bool prerelease)
{
    std::optional<UpstreamPatcherRelease> best;
    for (const UpstreamPatcherRelease &release : releases) {
        if (release.prerelease != prerelease)
            continue;
        if (!best || publicationOrder(release) > publicationOrder(*best))
            best = release;
    }
    return best;
}

} // namespace

OfficialReleaseSnapshot OfficialReleaseSnapshot::from(const QList<UpstreamPatcherRelease> &releases,
                                                      const QDateTime &checkedAt)
{
    OfficialReleaseSnapshot snapshot{checkedAt, newest(releases, false), std::nullopt};
    auto newestPrerelease = newest(releases, true);
    if (newestPrerelease
        && (!snapshot.stable || publicationOrder(*newestPrerelease) > publicationOrder(*snapshot.stable)))
        snapshot.prerelease = std::move(newestPrerelease);
    return snapshot;
}

bool OfficialReleaseSnapshot::isFresh(const QDateTime &now) const
{
    const qint64 elapsed = checkedAt.msecsTo(now);
    return elapsed >= 0 && elapsed < kFreshForSeconds * 1000;
}

QJsonObject toJson(const OfficialReleaseSnapshot &snapshot)
{
    JsonWriter writer;
    writer.set(QStringLiteral("checkedAt"), snapshot.checkedAt);
    if (snapshot.stable)
        writer.set(QStringLiteral("stable"), toJson(*snapshot.stable));
    if (snapshot.prerelease)
        writer.set(QStringLiteral("prerelease"), toJson(*snapshot.prerelease));
    return writer.object();
}

OfficialReleaseSnapshot officialReleaseSnapshotFromJson(const JsonReader &reader)
{
    OfficialReleaseSnapshot snapshot;
    snapshot.checkedAt = reader.date(QStringLiteral("checkedAt"));
    if (const auto stable = reader.optionalNested(QStringLiteral("stable")))
        snapshot.stable = upstreamPatcherReleaseFromJson(*stable);
    if (const auto prerelease = reader.optionalNested(QStringLiteral("prerelease")))
        snapshot.prerelease = upstreamPatcherReleaseFromJson(*prerelease);
    return snapshot;
}

} // namespace corbelan
