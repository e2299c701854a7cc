#include "SelfTestJson.h"

#include "foundation/JsonCoding.h"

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
    return {reader.string(QStringLiteral("macOS")), reader.optionalString(QStringLiteral("build")),
            reader.optionalString(QStringLiteral("architecture")),
            reader.list(QStringLiteral("items"), runtimeCheckItemFromJson)};
}

} // namespace corbelan
