/*
 * Writes both self-test reports as JSON objects and reads the runtime report back. The runtime
 * report's writer and reader hand each entry of its list to the item functions, so a key changed
 * in one direction must change in the other. The release report is only written.
 */
#include "SelfTestJson.h"

#include "foundation/JsonCoding.h"
#include "system/PreparationFindingsJson.h"
#include "system/SystemJson.h"

namespace corbelan {

QJsonObject toJson(const RuntimeCheck::Item &item)
{
    return JsonWriter()
        .set(QStringLiteral("name"), item.name)
        .setEnum(QStringLiteral("result"), item.result, RuntimeCheck::resultTable())
        .set(QStringLiteral("detail"), item.detail)
        .object();
}

RuntimeCheck::Item runtimeCheckItemFromJson(const JsonReader &reader)
{
    // The values follow the member order of Item. Name and detail are both strings, so swapping
    // them would still compile and mix up the two.
    return {reader.string(QStringLiteral("name")),
            reader.enumeration(QStringLiteral("result"), RuntimeCheck::resultTable()),
            reader.string(QStringLiteral("detail"))};
}

QJsonObject toJson(const RuntimeCheck::Report &report)
{
    return JsonWriter()
        .set(QStringLiteral("macOS"), report.macOS)
        .setOptional(QStringLiteral("build"), report.build)
        .setOptional(QStringLiteral("architecture"), report.architecture)
        .setList(QStringLiteral("items"), report.items, [](const RuntimeCheck::Item &item) { return toJson(item); })
        .object();
}

RuntimeCheck::Report runtimeCheckReportFromJson(const QJsonObject &object)
{
    const JsonReader reader(object);
    // Build and architecture have the same type and sit side by side, so their order here must
    // match the struct.
    return {reader.string(QStringLiteral("macOS")), reader.optionalString(QStringLiteral("build")),
            reader.optionalString(QStringLiteral("architecture")),
            reader.list(QStringLiteral("items"), runtimeCheckItemFromJson)};
}

QJsonObject toJson(const ReleaseDiagnostics::Report &report)
{
    // The model count is converted to a fixed 64-bit type because the width of qsizetype depends
    // on the platform.
    return JsonWriter()
        .set(QStringLiteral("passed"), report.passed)
        .set(QStringLiteral("checks"), report.checks)
        .set(QStringLiteral("catalogModels"), qint64(report.catalogModels))
        .set(QStringLiteral("knowledgeVersion"), report.knowledgeVersion)
        .set(QStringLiteral("liveProfile"), toJson(report.liveProfile))
        .set(QStringLiteral("liveStatus"), report.liveStatus)
        .set(QStringLiteral("networkRequired"), report.networkRequired)
        .set(QStringLiteral("preparation"), toJson(report.preparation))
        .object();
}

} // namespace corbelan
