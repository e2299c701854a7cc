#include "system/MacOSUpdateStatus.h"

#include "foundation/JsonCoding.h"
#include "system/VersionOrder.h"

namespace corbelan {

const EnumTable<MacOSUpdateStatus::State> &macOSUpdateStateTable()
{
    static const EnumTable<MacOSUpdateStatus::State> table{
        {MacOSUpdateStatus::State::UpToDate, "upToDate"},
        {MacOSUpdateStatus::State::UpdateAvailable, "updateAvailable"},
        {MacOSUpdateStatus::State::Unavailable, "unavailable"},
    };
    return table;
}

QList<AvailableMacOSUpdate> MacOSUpdateStatus::sameMajorUpdates() const
{
    const auto installedMajor = majorVersionOf(installedVersion);
    if (!installedMajor)
        return {};
    QList<AvailableMacOSUpdate> result;
    for (const AvailableMacOSUpdate &update : updates) {
        if (majorVersionOf(update.version) == installedMajor)
            result.append(update);
    }
    return result;
}

bool MacOSUpdateStatus::applies(const std::optional<QString> &version, const std::optional<QString> &build) const
{
    return version == installedVersion && build == installedBuild;
}

QJsonObject toJson(const AvailableMacOSUpdate &update)
{
    return JsonWriter()
        .set(QStringLiteral("title"), update.title)
        .set(QStringLiteral("version"), update.version)
        .setOptional(QStringLiteral("build"), update.build)
        .setOptional(QStringLiteral("sizeBytes"), update.sizeBytes)
        .setOptional(QStringLiteral("recommended"), update.recommended)
        .set(QStringLiteral("needsRestart"), update.needsRestart)
        .object();
}

AvailableMacOSUpdate availableMacOSUpdateFromJson(const JsonReader &reader)
{
    return {
        reader.string(QStringLiteral("title")),
        reader.string(QStringLiteral("version")),
        reader.optionalString(QStringLiteral("build")),
        reader.optionalInteger(QStringLiteral("sizeBytes")),
        reader.optionalBoolean(QStringLiteral("recommended")),
        reader.boolean(QStringLiteral("needsRestart")),
    };
}

QJsonObject toJson(const MacOSUpdateStatus &status)
{
    return JsonWriter()
        .setEnum(QStringLiteral("state"), status.state, macOSUpdateStateTable())
        .set(QStringLiteral("checkedAt"), status.checkedAt)
        .setOptional(QStringLiteral("installedVersion"), status.installedVersion)
        .setOptional(QStringLiteral("installedBuild"), status.installedBuild)
        .setList(QStringLiteral("updates"), status.updates,
                 [](const AvailableMacOSUpdate &update) { return toJson(update); })
        .setOptional(QStringLiteral("message"), status.message)
        .object();
}

MacOSUpdateStatus macOSUpdateStatusFromJson(const JsonReader &reader)
{
    return {
        reader.enumeration(QStringLiteral("state"), macOSUpdateStateTable()),
        reader.date(QStringLiteral("checkedAt")),
        reader.optionalString(QStringLiteral("installedVersion")),
        reader.optionalString(QStringLiteral("installedBuild")),
        reader.list(QStringLiteral("updates"), availableMacOSUpdateFromJson),
        reader.optionalString(QStringLiteral("message")),
    };
}

} // namespace corbelan
