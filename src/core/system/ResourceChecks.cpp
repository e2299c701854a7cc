#include "system/ResourceChecks.h"

#include "foundation/JsonCoding.h"

namespace corbelan {

QJsonObject toJson(const ResourceChecks &checks)
{
    JsonWriter writer;
    if (checks.releases)
        writer.set(QStringLiteral("releases"), toJson(*checks.releases));
    if (checks.macOSUpdates)
        writer.set(QStringLiteral("macOSUpdates"), toJson(*checks.macOSUpdates));
    return writer.object();
}

ResourceChecks resourceChecksFromJson(const JsonReader &reader)
{
    ResourceChecks checks;
    if (const auto releases = reader.optionalNested(QStringLiteral("releases")))
        checks.releases = officialReleaseSnapshotFromJson(*releases);
    if (const auto updates = reader.optionalNested(QStringLiteral("macOSUpdates")))
        checks.macOSUpdates = macOSUpdateStatusFromJson(*updates);
    return checks;
}

} // namespace corbelan
