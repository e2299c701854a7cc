/*
 * Converts a kit folder report to JSON and back. Both directions use the same key names and the
 * same state table, so a change to a key or a state has to be made for both or reports already
 * written stop decoding.
 */
#include "kit/KitJson.h"

#include "foundation/JsonCoding.h"
#include "kit/RecoveryKitFolderReport.h"

#include <limits>

namespace corbelan {

QJsonObject toJson(const RecoveryKitFolderReport &report)
{
    // Values written with setOptional may be absent and are read back with optionalString; the
    // others are required by the reader, so they must be written each time.
    return JsonWriter()
        .set(QStringLiteral("name"), report.name)
        .set(QStringLiteral("path"), report.path)
        .setEnum(QStringLiteral("state"), report.state, recoveryKitStateTable())
        .set(QStringLiteral("includesPatcher"), report.includesPatcher)
        .set(QStringLiteral("includesTessary"), report.includesTessary)
        .set(QStringLiteral("hasGuide"), report.hasGuide)
        .set(QStringLiteral("missing"), report.missing)
        .setOptional(QStringLiteral("verifiedPatcherVersion"), report.verifiedPatcherVersion)
        .set(QStringLiteral("checkedFiles"), report.checkedFiles)
        .setOptional(QStringLiteral("modelId"), report.modelId)
        .setOptional(QStringLiteral("targetName"), report.targetName)
        .object();
}

RecoveryKitFolderReport recoveryKitFolderReportFromJson(const QJsonObject &object)
{
    // The reader throws on the first bad field, so a caller never receives a partly filled report.
    const JsonReader reader(object);
    RecoveryKitFolderReport report;
    report.name = reader.string(QStringLiteral("name"));
    report.path = reader.string(QStringLiteral("path"));
    report.state = reader.enumeration(QStringLiteral("state"), recoveryKitStateTable());
    report.includesPatcher = reader.boolean(QStringLiteral("includesPatcher"));
    report.includesTessary = reader.boolean(QStringLiteral("includesTessary"));
    report.hasGuide = reader.boolean(QStringLiteral("hasGuide"));
    report.missing = reader.stringList(QStringLiteral("missing"));
    report.verifiedPatcherVersion = reader.optionalString(QStringLiteral("verifiedPatcherVersion"));
    const qint64 checked = reader.integer(QStringLiteral("checkedFiles"));
    // The count is read as 64 bits but kept as an int. Testing before the cast means that -1 or
    // 2147483648 is reported as a decoding error under its key path instead of being changed into
    // another number.
    if (checked < 0 || checked > std::numeric_limits<int>::max())
        throw JsonDecodeError(reader.pathOf(QStringLiteral("checkedFiles")), QStringLiteral("out of range"));
    report.checkedFiles = static_cast<int>(checked);
    report.modelId = reader.optionalString(QStringLiteral("modelId"));
    report.targetName = reader.optionalString(QStringLiteral("targetName"));
    return report;
}

} // namespace corbelan
