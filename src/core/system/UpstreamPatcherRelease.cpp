#include "system/UpstreamPatcherRelease.h"

#include "foundation/JsonCoding.h"

namespace corbelan {

QJsonObject toJson(const UpstreamPatcherRelease &release)
{
    return JsonWriter()
        .set(QStringLiteral("version"), release.version)
        .set(QStringLiteral("prerelease"), release.prerelease)
        .setOptional(QStringLiteral("publishedAt"), release.publishedAt)
        .set(QStringLiteral("page"), release.page)
        .object();
}

UpstreamPatcherRelease upstreamPatcherReleaseFromJson(const JsonReader &reader)
{
    return {
        reader.string(QStringLiteral("version")),
        reader.boolean(QStringLiteral("prerelease")),
        reader.optionalDate(QStringLiteral("publishedAt")),
        reader.string(QStringLiteral("page")),
    };
}

} // namespace corbelan
