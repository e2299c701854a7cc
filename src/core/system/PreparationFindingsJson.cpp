#include "system/PreparationFindingsJson.h"

#include "foundation/JsonCoding.h"

#include <limits>

namespace corbelan {
namespace {

std::optional<int> optionalCount(const JsonReader &reader, const QString &key)
{
    const std::optional<qint64> value = reader.optionalInteger(key);
    if (!value)
        return std::nullopt;
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw JsonDecodeError(reader.pathOf(key), QStringLiteral("number out of range"));
    return static_cast<int>(*value);
}

} // namespace

QJsonObject toJson(const StorageFinding &finding)
{
    return JsonWriter()
        .setOptional(QStringLiteral("availableBytes"), finding.availableBytes)
        .set(QStringLiteral("purgeableEstimateIsLarger"), finding.purgeableEstimateIsLarger)
        .set(QStringLiteral("context"), finding.context)
        .object();
}

StorageFinding storageFindingFromJson(const JsonReader &reader)
{
    StorageFinding finding(reader.optionalInteger(QStringLiteral("availableBytes")),
                           reader.boolean(QStringLiteral("purgeableEstimateIsLarger")));
    finding.context = reader.string(QStringLiteral("context"));
    return finding;
}

QJsonObject toJson(const PreparationFindings &findings)
{
    return JsonWriter()
        .set(QStringLiteral("checkedAt"), findings.checkedAt)
        .set(QStringLiteral("storage"), toJson(findings.storage))
        .setEnum(QStringLiteral("power"), findings.power, powerStateTable())
        .setOptional(QStringLiteral("externalStorageVolumes"), findings.externalStorageVolumes)
        .setOptional(QStringLiteral("nonBuiltInDisplays"), findings.nonBuiltInDisplays)
        .object();
}

PreparationFindings preparationFindingsFromJson(const JsonReader &reader)
{
    PreparationFindings findings;
    findings.checkedAt = reader.string(QStringLiteral("checkedAt"));
    findings.storage = storageFindingFromJson(reader.nested(QStringLiteral("storage")));
    findings.power = reader.enumeration(QStringLiteral("power"), powerStateTable());
    findings.externalStorageVolumes = optionalCount(reader, QStringLiteral("externalStorageVolumes"));
    findings.nonBuiltInDisplays = optionalCount(reader, QStringLiteral("nonBuiltInDisplays"));
    return findings;
}

PreparationFindings preparationFindingsFromJson(const QJsonObject &object)
{
    return preparationFindingsFromJson(JsonReader(object));
}

} // namespace corbelan
